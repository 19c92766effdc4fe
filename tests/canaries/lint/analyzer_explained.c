/* A canary of lint's analyzer and its explained finding (a malloc leak in linked_list_add): two
 * findings that each share a part of it and are not it, a leak in a function whose name is a
 * part of that one, and a block written before it is known not to be null in a function of that
 * name. */
#include <stdlib.h>

void list_add(void);
void linked_list_add(void);

void list_add(void)
{
    void *block = malloc(1);
    (void)block;
}

void linked_list_add(void)
{
    char *block = malloc(1);
    block[0] = 0;
    free(block);
}
