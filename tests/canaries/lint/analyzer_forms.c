/* A canary of lint's analyzer, a fault in each form of the libraries that only that form shows:
 * with LIBRARY_PLAIN_MALLOC a block freed twice, without it a block written before it is known
 * not to be null. The compiler's own warnings see neither. */
#include <stdlib.h>

void canary_form_fault(void);

static void give_back(char *block)
{
    free(block);
}

void canary_form_fault(void)
{
    char *block = malloc(1);
#ifdef LIBRARY_PLAIN_MALLOC
    give_back(block);
#else
    block[0] = 0;
#endif
    give_back(block);
}
