#include "CppUTest/TestHarness.h"

#include "Event.h"
#include "StdoutCapture.h"
#include "console_texts.h"

TEST_GROUP(Event)
{
    StdoutCapture output;
};

TEST(Event, keeps_its_copy_of_the_date_after_the_date_changes_or_is_released)
{
    Date *date = Date_create();
    date->date_time = 42;
    Event *event = event_create(*date, Time9AM);
    date->date_time = 43;
    Date_release(date);

    LONGS_EQUAL(42, event->date.date_time);
    LONGS_EQUAL(Time9AM, event->slot);
    event_remove(event);
}

TEST(Event, added_writes_the_announcement_line_with_the_tick_count)
{
    Date date;
    date.date_time = 42;
    Event *event = event_create(date, Time2PM);

    output.start();
    event_added(event);
    const std::string text = output.stop();
    event_remove(event);

    STRCMP_EQUAL(console_texts::announcement("42").c_str(), text.c_str());
}

TEST(Event, remove_of_null_does_nothing)
{
    event_remove(nullptr);
}

// The announcement is not flushed: it stays in the stream's buffer until the next flush (the mail
// line's). On a terminal standard output is line-buffered, and the line's leading newline goes
// out at once; what follows it stays all the same.
TEST(Event, added_leaves_its_line_in_the_stream_buffer)
{
    Date date;
    date.date_time = 42;
    Event *event = event_create(date, Time2PM);

    output.start();
    event_added(event);
    const std::string flushed = output.written();
    const std::string text = flushed + output.stop();
    event_remove(event);

    const std::string line = console_texts::announcement("42");
    STRCMP_EQUAL(line.c_str(), text.c_str());
    CHECK_TEXT(flushed.size() <= line.rfind('\n') + 1, ("flushed at once: '" + flushed + "'").c_str());
}
