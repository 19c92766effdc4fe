/*
 * An Event is one appointment: a copy of a date and an hourly slot.
 *
 * Allocating function: event_create. When memory runs out it stops the program
 * with a message on standard error; it never returns null.
 */
#ifndef EVENT_H
#define EVENT_H

#include "Date.h"
#include "DayTime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Event {
    Date date; /* a copy: the Date it was made from stays its creator's */
    DayTime slot;
} Event;

/* Returns a new Event holding a copy of `date` and `slot`. The caller owns it
 * until it is added to a Scheduler, which then releases it. */
Event *event_create(Date date, DayTime slot);

/* Gives back an Event from event_create. Null does nothing. */
void event_remove(Event *event);

/* Writes the line "\n...Event at: <ticks> added..." for a live `event` to standard output,
 * without flushing. The event stays its owner's. */
void event_added(const Event *event);

#ifdef __cplusplus
}
#endif

#endif /* EVENT_H */
