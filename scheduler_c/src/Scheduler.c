/*
 * Keeps events in a linked list from creation to deletion. Adding one prints it, appends it and
 * mails its details; a query walks the list and copies matching pointers, not events. Deleting the
 * scheduler therefore invalidates the entries in earlier result lists.
 */
#include "Scheduler.h"

#include <stdint.h>
#include <stdio.h>

#include "Mail.h"
#include "SchedulerMemory.h"

static const char notice_recipient[] = "pat.planner@example.com";

/* event_remove in the list's RELEASE_F shape. */
static void release_event(void *payload)
{
    event_remove((Event *)payload);
}

Scheduler *Scheduler_create(void)
{
    Scheduler *scheduler = (Scheduler *)acquire(sizeof(Scheduler));
    scheduler->event_list = linked_list_create();
    return scheduler;
}

void Scheduler_delete(Scheduler *scheduler)
{
    if (scheduler == NULL)
        return;
    /* The list goes first, since its pointer lives in the block released next. */
    linked_list_release_destroy(scheduler->event_list, release_event);
    release(scheduler);
}

void Scheduler_add_event(Scheduler *scheduler, Event *event)
{
    /* With 64-bit counts the longest notice is 59 characters plus the terminator, so nothing is
       cut off. */
    char notice[128];

    event_added(event);
    linked_list_add(scheduler->event_list, event);
    const char *slot_text = DayTime_to_string(event->slot);
    snprintf(notice, sizeof notice, "...Event Notification: %jd - %s...", (intmax_t)event->date.date_time, slot_text);
    send_mail(notice_recipient, notice);
}

void Scheduler_all_events_on(Scheduler *scheduler, Date date, linked_list *found_events)
{
    list_iterator *iter = linked_list_begin(scheduler->event_list);
    while (linked_list_has_next(iter)) {
        Event *event = (Event *)linked_list_next(iter);
        if (event->date.date_time == date.date_time)
            linked_list_add(found_events, event);
    }
    linked_list_end(iter);
}
