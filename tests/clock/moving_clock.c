/* A processor clock that moves one tick on every reading. Linked into a test program, this
 * definition of clock() takes the place of the C library's: no two readings are equal. */
#include <time.h>

static clock_t now = 42;

clock_t clock(void)
{
    return now++;
}
