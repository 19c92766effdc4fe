#include <stdlib.h>

#include "fault.h"

/* A block from plain malloc whose only pointer is dropped: definitely lost. The volatile store
   keeps the compiler from leaving the allocation out. */
void commit_fault(void)
{
    void *volatile block = malloc(24);
    (void)block;
}
