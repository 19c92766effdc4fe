/*
 * A generic singly linked list of untyped payload pointers.
 *
 * The list owns its record and its nodes, never its payloads: a payload is
 * stored as given and is touched only by the release function handed to
 * linked_list_release_destroy. The list keeps no element count and no tail
 * pointer, so size, last and add walk from the head.
 *
 * A walk over the elements:
 *
 *     list_iterator *iter = linked_list_begin(list);
 *     while (linked_list_has_next(iter))
 *         use(linked_list_next(iter));
 *     linked_list_end(iter);
 *
 * Allocating functions: linked_list_create, linked_list_add, linked_list_begin
 * and linked_list_find (which takes an iterator). When memory runs out they
 * stop the program with a message on standard error; they never return null.
 * Every function expects live handles except where its comment says null is
 * accepted.
 */
#ifndef LINKED_LIST_H
#define LINKED_LIST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct linked_list linked_list;
typedef struct list_node list_node;
typedef struct list_iterator list_iterator;

/* Releases one payload. Called with null once, for the list's head. It must not use the list
 * it is called for: e.g. linked_list_size there reads nodes already given back. */
typedef void (*RELEASE_F)(void *payload);

/* Match test: `element` is a stored payload, `probe` the value searched for.
 * Returns non-zero (any value, negative included) when they match, 0 when they do not.
 * It must not use the list it is called for. */
typedef int (*COMP_F)(const void *element, const void *probe);

/* Creates an empty list (allocates). The caller owns it until it is destroyed. */
linked_list *linked_list_create(void);

/* Destroys the list and its nodes, leaving the payloads untouched. Null does nothing. */
void linked_list_destroy(linked_list *aList);

/* Destroys the list and its nodes, calling `f` (if not null) once with null for the head,
 * then once with each payload in insertion order. A null list does nothing. */
void linked_list_release_destroy(linked_list *aList, RELEASE_F f);

/* Returns the first payload, in insertion order, for which `f(payload, other)` is non-zero,
 * or null when none matches. `f` is not called on an empty list. Allocates (an iterator,
 * given back before it returns), even on an empty list. */
void *linked_list_find(linked_list *list, COMP_F f, const void *other);

/* Returns the number of elements (0 for a new list). Walks the whole list. */
size_t linked_list_size(linked_list *list);

/* Returns the last node, or the head (whose payload is null) when the list is empty.
 * The node stays the list's. */
list_node *linked_list_last(linked_list *list);

/* Appends `value` (null and repeated payloads included) in a new node (allocates); the list
 * does not take ownership of the payload. Walks the whole list. */
void linked_list_add(linked_list *list, void *value);

/* Returns a new iterator standing before the first element (allocates). The caller owns it
 * and must hand it to linked_list_end. An iterator whose list is destroyed may only be ended. */
list_iterator *linked_list_begin(linked_list *list);

/* Returns 1 when an element follows the iterator's position, else 0. Elements added
 * while the iterator is open are reached. */
int linked_list_has_next(list_iterator *iter);

/* Moves to the next element and returns its payload; returns null past the last element. */
void *linked_list_next(list_iterator *iter);

/* Releases the iterator, not the list. Null does nothing. */
void linked_list_end(list_iterator *iter);

/* Returns the payload of a live node (null for the head). */
void *list_node_data(list_node *node);

#ifdef __cplusplus
}
#endif

#endif /* LINKED_LIST_H */
