#include "linked_list.h"

#include "CommonMemory.h"

/* The head is a sentinel: its payload is always null and it is never an element.
 * A node's payload comes before its link; code outside may rely on that order. */
struct list_node {
    void *data;
    struct list_node *next;
};

struct linked_list {
    list_node *head;
};

struct list_iterator {
    linked_list *list;
    list_node *current; /* the node most recently returned; the head at first */
};

static list_node *list_node_create(void *value)
{
    list_node *node = (list_node *)acquire(sizeof(list_node));
    node->data = value;
    node->next = NULL;
    return node;
}

static void list_node_release_delete(list_node *node, RELEASE_F f)
{
    if (f != NULL)
        f(node->data);
    node->data = NULL;
    node->next = NULL;
    release(node); /* never null here, though release would ignore null */
}

linked_list *linked_list_create(void)
{
    linked_list *list = (linked_list *)acquire(sizeof(linked_list));
    list->head = list_node_create(NULL);
    return list;
}

void linked_list_destroy(linked_list *aList)
{
    linked_list_release_destroy(aList, NULL);
}

void linked_list_release_destroy(linked_list *aList, RELEASE_F f)
{
    if (aList == NULL)
        return;
    list_node *node = aList->head;
    while (node != NULL) {
        list_node *next = node->next;
        list_node_release_delete(node, f);
        node = next;
    }
    release(aList); /* never null here, though release would ignore null */
}

void *linked_list_find(linked_list *list, COMP_F f, const void *other)
{
    list_iterator *iter = linked_list_begin(list);
    while (linked_list_has_next(iter)) {
        void *payload = linked_list_next(iter);
        if (f(payload, other) != 0) {
            linked_list_end(iter);
            return payload;
        }
    }
    linked_list_end(iter);
    return NULL;
}

size_t linked_list_size(linked_list *list)
{
    size_t count = 0;
    for (const list_node *node = list->head; node->next != NULL; node = node->next)
        count++;
    return count;
}

list_node *linked_list_last(linked_list *list)
{
    list_node *node = list->head;
    while (node->next != NULL)
        node = node->next;
    return node;
}

void linked_list_add(linked_list *list, void *value)
{
    list_node *last = linked_list_last(list);
    last->next = list_node_create(value);
}

list_iterator *linked_list_begin(linked_list *list)
{
    list_iterator *iter = (list_iterator *)acquire(sizeof(list_iterator));
    iter->list = list;
    iter->current = list->head;
    return iter;
}

int linked_list_has_next(list_iterator *iter)
{
    return iter->current->next != NULL;
}

void *linked_list_next(list_iterator *iter)
{
    if (iter->current->next == NULL)
        return NULL;
    iter->current = iter->current->next;
    return iter->current->data;
}

void linked_list_end(list_iterator *iter)
{
    release(iter);
}

void *list_node_data(list_node *node)
{
    return node->data;
}
