/* A program of a user's own, built against the installed libraries (see CMakeLists.txt): it keeps
 * three words in a list, then schedules one event at a fixed tick count and finds it again. */
#include <stdio.h>
#include <string.h>

#include "Scheduler.h"
#include "linked_list.h"

static int same_word(const void *element, const void *probe)
{
    return strcmp(element, probe) == 0;
}

int main(void)
{
    linked_list *words = linked_list_create();
    linked_list_add(words, "alpha");
    linked_list_add(words, "beta");
    linked_list_add(words, "gamma");
    const char *found = linked_list_find(words, same_word, "beta");
    printf("list: %zu words, found %s\n", linked_list_size(words), found ? found : "nothing");
    linked_list_destroy(words);

    const Date date = {.date_time = 42};
    Scheduler *scheduler = Scheduler_create();
    Scheduler_add_event(scheduler, event_create(date, Time9AM));
    linked_list *on_date = linked_list_create();
    Scheduler_all_events_on(scheduler, date, on_date);
    printf("scheduler: %zu event at tick 42\n", linked_list_size(on_date));
    linked_list_destroy(on_date);
    Scheduler_delete(scheduler);
    return 0;
}
