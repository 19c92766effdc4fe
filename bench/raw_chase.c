#include "raw_chase.h"

/* The list's own record layouts, repeated here: same tags, same members in the same order,
 * so these are the very same types to the C compiler and reading the list's nodes through
 * them is well defined. */
struct list_node {
    void *data;
    struct list_node *next;
};

struct linked_list {
    struct list_node *head;
};

size_t raw_chase_size(const linked_list *list)
{
    size_t count = 0;
    for (const list_node *node = list->head->next; node != NULL; node = node->next)
        count++;
    return count;
}

const list_node *raw_chase_last(const linked_list *list)
{
    const list_node *node = list->head;
    while (node->next != NULL)
        node = node->next;
    return node;
}

void *raw_chase_find(const linked_list *list, COMP_F f, const void *probe)
{
    for (const list_node *node = list->head->next; node != NULL; node = node->next)
        if (f(node->data, probe) != 0)
            return node->data;
    return NULL;
}

uintptr_t raw_chase_walk(const linked_list *list)
{
    uintptr_t seen = 0;
    for (const list_node *node = list->head->next; node != NULL; node = node->next)
        seen ^= (uintptr_t)node->data;
    return seen;
}
