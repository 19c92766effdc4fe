#include "CppUTest/TestHarness.h"
// The detector's class, after the harness that it needs.
#include "CppUTest/MemoryLeakDetector.h"

#include <cstring>
#include <string>

#include "Scheduler.h"
#include "StdoutCapture.h"

// Every block of both libraries goes through the framework's leak detector: these tests read
// the detector's count of blocks not yet given back, and its leak report, while blocks are held.
// clang-format 14 takes this group's opening for a function body, so it keeps its hands off.
// clang-format off
TEST_GROUP(TrackedAllocation)
{
    static size_t tracked_blocks()
    {
        return MemoryLeakWarningPlugin::getGlobalDetector()->totalMemoryLeaks(mem_leak_period_checking);
    }

    // The report dumps each block's bytes, padding included: this defines them all, so that
    // memcheck has no uninitialised byte to complain about.
    static Event *defined_bytes(Event *event)
    {
        std::memset(static_cast<void *>(event), 0, sizeof *event);
        return event;
    }

    static std::string leak_report()
    {
        return MemoryLeakWarningPlugin::getGlobalDetector()->report(mem_leak_period_checking);
    }
};
// clang-format on

TEST(TrackedAllocation, list_blocks_are_tracked_until_given_back)
{
    const size_t before = tracked_blocks();
    linked_list *list = linked_list_create();
    UNSIGNED_LONGS_EQUAL(before + 2, tracked_blocks()); // the record and the sentinel
    linked_list_add(list, nullptr);
    UNSIGNED_LONGS_EQUAL(before + 3, tracked_blocks());
    list_iterator *iter = linked_list_begin(list);
    UNSIGNED_LONGS_EQUAL(before + 4, tracked_blocks());
    linked_list_end(iter);
    UNSIGNED_LONGS_EQUAL(before + 3, tracked_blocks());
    linked_list_find(
        list, [](const void *, const void *) { return 0; }, nullptr);
    UNSIGNED_LONGS_EQUAL(before + 3, tracked_blocks());
    linked_list_destroy(list);
    UNSIGNED_LONGS_EQUAL(before, tracked_blocks());
}

TEST(TrackedAllocation, scheduler_blocks_are_tracked_until_given_back)
{
    StdoutCapture output;
    const size_t before = tracked_blocks();
    Date *date = Date_create();
    UNSIGNED_LONGS_EQUAL(before + 1, tracked_blocks());
    Event *event = event_create(*date, Time2PM);
    UNSIGNED_LONGS_EQUAL(before + 2, tracked_blocks());
    Scheduler *scheduler = Scheduler_create();
    UNSIGNED_LONGS_EQUAL(before + 5, tracked_blocks()); // the record, its list and the list's sentinel
    output.start();
    Scheduler_add_event(scheduler, event);
    output.stop();
    UNSIGNED_LONGS_EQUAL(before + 6, tracked_blocks()); // the event's node
    Scheduler_delete(scheduler);
    UNSIGNED_LONGS_EQUAL(before + 1, tracked_blocks());
    Date_release(date);
    UNSIGNED_LONGS_EQUAL(before, tracked_blocks());
}

TEST(TrackedAllocation, a_leak_report_names_the_library_unit_that_allocated_the_block)
{
    const struct {
        const char *unit;
        void *(*create)();
        void (*release)(void *);
    } units[] = {
        {"linked_list.c", [] { return static_cast<void *>(linked_list_create()); },
         [](void *block) { linked_list_destroy(static_cast<linked_list *>(block)); }},
        {"Date.c", [] { return static_cast<void *>(Date_create()); },
         [](void *block) { Date_release(static_cast<Date *>(block)); }},
        {"Event.c", [] { return static_cast<void *>(defined_bytes(event_create(Date{}, Time8AM))); },
         [](void *block) { event_remove(static_cast<Event *>(block)); }},
        {"Scheduler.c", [] { return static_cast<void *>(Scheduler_create()); },
         [](void *block) { Scheduler_delete(static_cast<Scheduler *>(block)); }},
    };
    for (const auto &unit : units) {
        void *block = unit.create();
        const std::string report = leak_report();
        unit.release(block);
        STRCMP_CONTAINS((std::string("/") + unit.unit + " and line").c_str(), report.c_str());
    }
}
