/* A canary of lint's analyzer check: a block freed twice, through a function, which the compiler's
 * own warnings do not see. */
#include <stdlib.h>

void canary_double_free(void);

static void give_back(void *block)
{
    free(block);
}

void canary_double_free(void)
{
    void *block = malloc(1);
    give_back(block);
    give_back(block);
}
