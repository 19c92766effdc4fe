/* A processor clock that never moves. Linked into a test program, this definition of clock()
 * takes the place of the C library's: every reading is the same tick. */
#include <time.h>

clock_t clock(void)
{
    return (clock_t)42;
}
