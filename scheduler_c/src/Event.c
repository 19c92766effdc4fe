/*
 * Builds, releases and announces events on the library's tracked allocator.
 */
#include "Event.h"

#include <stdint.h>
#include <stdio.h>

#include "SchedulerMemory.h"

Event *event_create(Date date, DayTime slot)
{
    Event *event = (Event *)acquire(sizeof(Event));
    event->date = date;
    event->slot = slot;
    return event;
}

void event_remove(Event *event)
{
    if (event != NULL)
        release(event);
}

void event_added(const Event *event)
{
    /* clock_t varies in type between platforms; the cast gives %jd the type it expects. */
    printf("\n...Event at: %jd added...", (intmax_t)event->date.date_time);
}
