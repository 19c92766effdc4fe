/*
 * Checks date queries against a scheduler that setup fills with one event. The scheduler owns that
 * event. The fixture owns the date and the result list.
 */
#include "CppUTest/TestHarness.h"
#include "CppUTest/TestHarness_c.h"

#include "Scheduler.h"

TEST_GROUP(Scheduler_tests)
{
    Date *d;
    Event *e;
    Scheduler *s;
    linked_list *found;

    void setup() override
    {
        d = Date_create();
        e = event_create(*d, Time2PM);
        s = Scheduler_create();
        Scheduler_add_event(s, e);
        found = linked_list_create();
    }

    void teardown() override
    {
        Scheduler_delete(s);
        // The event holds its own copy of the date, so `d` is still ours to release.
        Date_release(d);
        linked_list_destroy(found);
    }
};

TEST(Scheduler_tests, find_added_event)
{
    Scheduler_all_events_on(s, *d, found);
    size_t size = linked_list_size(found);
    CHECK(1 == size);
}

// Passes only when the processor clock has not ticked since setup.
TEST(Scheduler_tests, find_event_broken)
{
    Date d2;
    Date_to_now(&d2);
    Scheduler_all_events_on(s, d2, found);
    size_t size = linked_list_size(found);
    CHECK(1 == size);
}
