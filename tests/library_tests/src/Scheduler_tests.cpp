/*
 * Runs the scheduler through its public functions: tests add events at chosen tick counts, query a
 * tick into a linked list, and compare the event pointers found, or the captured console text,
 * with what is expected. The fixture makes a scheduler and a result list for each test. An added
 * event belongs to the scheduler, whose deletion releases it, while the result list merely points
 * to it.
 */
#include "CppUTest/TestHarness.h"

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "Scheduler.h"
#include "StdoutCapture.h"
#include "console_texts.h"
#include "slot_values.h"

namespace
{
// Returns the date by value, so there is nothing to release; an event keeps its own copy.
Date at(clock_t ticks)
{
    Date date;
    date.date_time = ticks;
    return date;
}

// Adds an event without letting its console lines into the test report.
Event *add_quietly(Scheduler *to, Event *event)
{
    // This capture ends before the function returns, so a test can start the fixture's own capture
    // afterwards and find none of these lines in it.
    StdoutCapture output;
    output.start();
    Scheduler_add_event(to, event);
    output.stop();
    return event;
}

// The payloads of `list`, in order.
std::vector<const void *> contents(linked_list *list)
{
    std::vector<const void *> payloads;
    list_iterator *iter = linked_list_begin(list);
    while (linked_list_has_next(iter))
        payloads.push_back(linked_list_next(iter));
    // The iterator is a tracked block of its own: without this call the leak check would fail the
    // test.
    linked_list_end(iter);
    return payloads;
}

// Tick counts where clock_t is wider than int: `wide` apart, two counts print and compare alike
// once narrowed to int. Where clock_t is 32-bit it is 1, and the cases below stay distinct ticks.
const clock_t wide = static_cast<clock_t>(std::numeric_limits<clock_t>::max() > INT_MAX ? 1LL << 32 : 1);
const clock_t tick_max = std::numeric_limits<clock_t>::max();
const clock_t tick_min = std::numeric_limits<clock_t>::min();
} // namespace

TEST_GROUP(Scheduler)
{
    Scheduler *scheduler;
    linked_list *found;
    StdoutCapture output;

    Event *add(clock_t ticks, DayTime slot)
    {
        return add_quietly(scheduler, event_create(at(ticks), slot));
    }

    // The query's results, as a list of the event pointers it found.
    std::vector<const void *> query(clock_t ticks)
    {
        // The query appends, so a second call in one test returns the earlier finds as well,
        // unless the list is replaced in between.
        Scheduler_all_events_on(scheduler, at(ticks), found);
        return contents(found);
    }

    void setup() override
    {
        scheduler = Scheduler_create();
        found = linked_list_create();
    }

    void teardown() override
    {
        // The events go with the scheduler, which leaves dangling pointers in the result list;
        // destroying the list gives back its own blocks and no payload.
        Scheduler_delete(scheduler);
        linked_list_destroy(found);
    }
};

TEST(Scheduler, a_query_on_an_empty_scheduler_adds_nothing)
{
    CHECK(query(0).empty());
}

TEST(Scheduler, a_query_finds_the_exact_tick_only)
{
    const Event *event = add(42, Time2PM);

    CHECK(query(41).empty());
    CHECK(query(43).empty());
    // The two queries before this one left the list empty, so it holds this event alone.
    CHECK(query(42) == std::vector<const void *>{event});
}

// With a 64-bit clock_t, 42 + wide is 4294967338, whose low 32 bits are 42 again: a comparison
// narrowed to int would wrongly match it with 42. Likewise -1 + wide, 4294967295, narrows to -1.
TEST(Scheduler, a_query_compares_the_whole_tick_count)
{
    const struct {
        clock_t event, query;
        bool found;
    } cases[] = {
        {tick_max, tick_max, true},
        {tick_min, tick_min, true},
        {42 + wide, 42 + wide, true},
        {tick_max, tick_min, false},
        {tick_min, tick_max, false},
        {42, 42 + wide, false},
        {42 + wide, 42, false},
        {-1, -1 + wide, false},
        {tick_max, tick_max - wide, false},
        {tick_min, tick_min + wide, false},
    };
    for (const auto &c : cases) {
        // Each case needs its own scheduler: in a shared one, the event at tick_max from the first
        // case would turn up in the later query for tick_max that expects nothing.
        Scheduler *own = Scheduler_create();
        linked_list *results = linked_list_create();
        const Event *event = add_quietly(own, event_create(at(c.event), Time9AM));
        Scheduler_all_events_on(own, at(c.query), results);
        const std::vector<const void *> expected =
            c.found ? std::vector<const void *>{event} : std::vector<const void *>{};
        // Compared while the event is still held, but checked after both releases, since a failing
        // check leaves the test at once and would add a leak to the report.
        const bool as_expected = contents(results) == expected;
        Scheduler_delete(own);
        linked_list_destroy(results);
        CHECK_TEXT(as_expected, StringFromFormat("event at %lld, query at %lld", static_cast<long long>(c.event),
                                                 static_cast<long long>(c.query))
                                    .asCharString());
    }
}

TEST(Scheduler, events_on_the_same_tick_are_found_in_the_order_added)
{
    const Event *first = add(42, Time9AM);
    // An event on another tick sits between the two, so the query has to go on past a mismatch.
    add(7, Time9AM);
    const Event *second = add(42, Time2PM);

    CHECK(query(42) == (std::vector<const void *>{first, second}));
}

TEST(Scheduler, results_are_appended_after_what_the_list_holds)
{
    // This entry is a plain int, not an event, and is gone by teardown: neither the query nor the
    // list's destruction may look into it.
    int earlier_entry = 0;
    linked_list_add(found, &earlier_entry);
    const Event *event = add(42, Time2PM);

    CHECK(query(42) == (std::vector<const void *>{&earlier_entry, event}));
}

TEST(Scheduler, a_query_writes_nothing_to_the_console)
{
    add(42, Time2PM);

    output.start();
    Scheduler_all_events_on(scheduler, at(42), found);
    const std::string text = output.stop();

    STRCMP_EQUAL("", text.c_str());
}

TEST(Scheduler, adding_an_event_announces_it_then_mails_the_notice)
{
    output.start();
    Scheduler_add_event(scheduler, event_create(at(42), Time2PM));
    const std::string text = output.stop();

    STRCMP_EQUAL(console_texts::event_added("42", console_texts::slot(Time2PM)).c_str(), text.c_str());
}

TEST(Scheduler, both_lines_print_the_whole_tick_count)
{
    // Narrowed to int, 42 + wide would print as 42 and -1 - wide as -1 where clock_t has 64 bits.
    for (clock_t ticks : {tick_max, tick_min, 42 + wide, -1 - wide, tick_max - 1, tick_min + 1}) {
        output.start();
        Scheduler_add_event(scheduler, event_create(at(ticks), Time2PM));
        const std::string text = output.stop();

        const std::string count = std::to_string(static_cast<long long>(ticks));
        STRCMP_EQUAL(console_texts::event_added(count, console_texts::slot(Time2PM)).c_str(), text.c_str());
    }
}

TEST(Scheduler, the_notice_of_an_event_in_a_bad_slot_names_a_bad_slot)
{
    output.start();
    Scheduler_add_event(scheduler, event_create_with_slot_value(at(-7), INT_MIN));
    const std::string text = output.stop();

    STRCMP_EQUAL(console_texts::event_added("-7", console_texts::slot(INT_MIN)).c_str(), text.c_str());
}

TEST(Scheduler, delete_of_null_does_nothing)
{
    Scheduler_delete(nullptr);
}

// Every slot, good and bad, with the extreme tick counts: each event's lines come out whole (the
// notice of the most negative count in a bad slot is the longest there is), a query of a count
// finds every event of it, bad slots included, in the order added, and the scheduler's deletion
// gives each one back (the leak check).
TEST(Scheduler, events_of_every_slot_and_extreme_tick_are_printed_whole_found_and_released)
{
    const clock_t ticks[] = {tick_min, tick_min + 1, -1 - wide, -1, 0, 1, 42 + wide, tick_max - 1, tick_max};
    // The valid slots are 0 to 12; the other four values lie just outside them or at the ends of
    // int.
    const int slot_values[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, INT_MAX};
    std::string wrong_lines;
    // One list for each tick, in the order added: 17 slot values make 17 events in each, 153 in
    // all. The ticks must differ from one another, or a query would find the events of two lists.
    std::vector<const void *> added[sizeof ticks / sizeof ticks[0]];
    output.start();
    for (int value : slot_values) {
        for (size_t t = 0; t < sizeof ticks / sizeof ticks[0]; t++) {
            Event *event = event_create_with_slot_value(at(ticks[t]), value);
            Scheduler_add_event(scheduler, event);
            added[t].push_back(event);
            const std::string count = std::to_string(static_cast<long long>(ticks[t]));
            const std::string expected = console_texts::event_added(count, console_texts::slot(value));
            const std::string text = output.written(); // the mail line flushes both
            // Mismatches are gathered and checked after stop(), because a failure message printed
            // now would land in the capture file. Each read empties that file, so text holds the
            // lines of one event.
            if (text != expected)
                wrong_lines += "\n  '" + text + "' for '" + expected + "'";
        }
    }
    output.stop();
    STRCMP_EQUAL("", wrong_lines.c_str());

    for (size_t t = 0; t < sizeof ticks / sizeof ticks[0]; t++) {
        // A fresh list for each tick, or the second query's results would start with the first
        // one's 17 events. Teardown destroys the last list.
        linked_list_destroy(found);
        found = linked_list_create();
        CHECK_TEXT(query(ticks[t]) == added[t],
                   StringFromFormat("query at %lld", static_cast<long long>(ticks[t])).asCharString());
    }
}
