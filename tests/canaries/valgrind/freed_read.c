#include <stdlib.h>

#include "fault.h"

/* A read of a block after it was freed: the undefined behaviour this canary exists to contain. */
void commit_fault(void)
{
    char *volatile block = malloc(24);
    if (block == NULL)
        return;
    block[0] = 'x';
    free(block);
    volatile char read = block[0];
    (void)read;
}
