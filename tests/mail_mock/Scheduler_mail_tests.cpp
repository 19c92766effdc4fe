#include "CppUTest/TestHarness.h"
#include "CppUTest/TestTestingFixture.h"
#include "CppUTestExt/MockSupport.h"

#include <list>
#include <string>

#include "Scheduler.h"
#include "console_texts.h"

// The mails the scheduler sends, seen through a mock of send_mail (mock_mail.c) rather than
// read back from standard output: each test says which calls it expects, with which recipient
// and body, and the mock fails the test on any other call.
namespace
{
Date at(clock_t ticks)
{
    Date date;
    date.date_time = ticks;
    return date;
}

// The notice of an event at `ticks` in slot `slot`, as its mail's body.
std::string notice(clock_t ticks, DayTime slot)
{
    return console_texts::notice(std::to_string(static_cast<long>(ticks)), console_texts::slot(slot));
}

// The expected bodies: the mock keeps a pointer to each text, so they live until the test's teardown.
std::list<std::string> expected_bodies;

void expect_mail(const char *address, const std::string &body)
{
    expected_bodies.push_back(body);
    mock()
        .expectOneCall("send_mail")
        .withStringParameter("address", address)
        .withStringParameter("message", expected_bodies.back().c_str());
}

void forget_expectations()
{
    mock().clear();
    expected_bodies.clear();
}

void expect_notice(clock_t ticks, DayTime slot)
{
    expect_mail(console_texts::notice_recipient, notice(ticks, slot));
}
} // namespace

TEST_GROUP(SchedulerMail)
{
    Scheduler *scheduler;

    void setup() override
    {
        scheduler = Scheduler_create();
    }

    void teardown() override
    {
        Scheduler_delete(scheduler);
        forget_expectations();
    }
};

TEST(SchedulerMail, adding_an_event_mails_one_notice_of_its_tick_and_slot)
{
    expect_notice(1387, Time2PM);
    Scheduler_add_event(scheduler, event_create(at(1387), Time2PM));
    mock().checkExpectations();
}

TEST(SchedulerMail, each_event_added_mails_its_own_notice_in_order)
{
    mock().strictOrder();
    expect_notice(7, Time8AM);
    expect_notice(7, Time8PM);
    expect_notice(-3, Time2PM);
    Scheduler_add_event(scheduler, event_create(at(7), Time8AM));
    Scheduler_add_event(scheduler, event_create(at(7), Time8PM));
    Scheduler_add_event(scheduler, event_create(at(-3), Time2PM));
    mock().checkExpectations();
}

TEST(SchedulerMail, creating_querying_and_deleting_mail_nothing)
{
    mock().expectNoCall("send_mail");
    Scheduler *other = Scheduler_create();
    linked_list *found = linked_list_create();
    Scheduler_all_events_on(other, at(1), found);
    linked_list_destroy(found);
    Scheduler_delete(other);
    mock().checkExpectations();
}

// The mock itself fails a test whose mails are not the expected ones: each case runs in a
// fixture of its own, whose failure is read back here.
namespace
{
Scheduler *under_test;

void expecting_another_recipient()
{
    expect_mail("someone.else@example.com", notice(1387, Time2PM));
    Scheduler_add_event(under_test, event_create(at(1387), Time2PM));
    mock().checkExpectations();
}

void expecting_one_mail_of_two()
{
    expect_notice(1387, Time2PM);
    Scheduler_add_event(under_test, event_create(at(1387), Time2PM));
    Scheduler_add_event(under_test, event_create(at(1388), Time2PM));
    mock().checkExpectations();
}
} // namespace

TEST_GROUP(MailMockFailures)
{
    TestTestingFixture fixture;

    void setup() override
    {
        under_test = Scheduler_create();
    }

    void teardown() override
    {
        Scheduler_delete(under_test);
        forget_expectations();
    }

    void fails_with(void (*test)(), const char *text)
    {
        fixture.setTestFunction(test);
        fixture.runAllTests();
        LONGS_EQUAL(1, fixture.getFailureCount());
        fixture.assertPrintContains("Mock Failure");
        fixture.assertPrintContains(text);
    }
};

TEST(MailMockFailures, a_mail_to_another_recipient_than_expected_fails)
{
    fails_with(expecting_another_recipient, "someone.else@example.com");
}

TEST(MailMockFailures, a_second_mail_when_one_is_expected_fails)
{
    fails_with(expecting_one_mail_of_two, "Unexpected additional (2nd) call to function: send_mail");
}
