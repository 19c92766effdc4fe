/*
 * A Scheduler keeps events in the order they were added. Adding one announces it
 * on standard output and mails a notice about it to one fixed recipient; a query
 * collects the events that fall on a given clock tick.
 *
 * Allocating functions: Scheduler_create, Scheduler_add_event and
 * Scheduler_all_events_on (which takes an iterator). When memory runs out they
 * stop the program with a message on standard error; they never return null.
 * Every function expects live handles except where its comment says null is
 * accepted.
 */
#ifndef SCHEDULER_H
#define SCHEDULER_H

#include "Event.h"
#include "linked_list.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Scheduler {
    linked_list *event_list; /* Event payloads, owned by the scheduler */
} Scheduler;

/* Returns a new, empty Scheduler. The caller owns it and gives it back with Scheduler_delete. */
Scheduler *Scheduler_create(void);

/* Releases the scheduler, its list and every event added to it. Null does nothing. */
void Scheduler_delete(Scheduler *scheduler);

/* Announces `event`, takes ownership of it, and mails a notice of its tick count and slot.
 * An event is added at most once, to one scheduler. */
void Scheduler_add_event(Scheduler *scheduler, Event *event);

/* Appends to `found_events`, after what it already holds, every event whose tick count
 * equals `date`'s, in the order added. The entries are borrowed: destroy the result list
 * without a release function, and read them only while the scheduler lives.
 * Each match is appended by walking the result list, so the query is quadratic in its matches.
 * `found_events` must not be the scheduler's own event list: the query would never return. */
void Scheduler_all_events_on(Scheduler *scheduler, Date date, linked_list *found_events);

#ifdef __cplusplus
}
#endif

#endif /* SCHEDULER_H */
