/*
 * The floor the list's walks are measured against: plain loops over the nodes of a
 * linked_list that chase the `next` links and do nothing else, bar the one thing each
 * operation must do with a node (count it, keep it, match its payload, read its payload).
 */
#ifndef RAW_CHASE_H
#define RAW_CHASE_H

#include <stddef.h>
#include <stdint.h>

#include "linked_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Number of nodes after the head, as linked_list_size. */
size_t raw_chase_size(const linked_list *list);

/* The last node (the head for an empty list), as linked_list_last. */
const list_node *raw_chase_last(const linked_list *list);

/* First payload for which f(payload, probe) is non-zero, as linked_list_find. */
void *raw_chase_find(const linked_list *list, COMP_F f, const void *probe);

/* Visits every payload in order; returns their addresses xor-ed together, so that the
 * compiler must read each one. */
uintptr_t raw_chase_walk(const linked_list *list);

#ifdef __cplusplus
}
#endif

#endif /* RAW_CHASE_H */
