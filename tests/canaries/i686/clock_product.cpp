// The i686 lane's canary: a test that computes 36 minutes of processor time in clock_t itself.
// Where clock_t is 64 bits the product fits; where it is 32 bits and counts microseconds (glibc on
// i386) it does not, the gap wraps to a negative count and the test fails. (The count goes through
// unsigned long, so the overflow is a wrap, not undefined behaviour.)
#include "CppUTest/TestHarness.h"

#include <ctime>

#include "Date.h"

TEST_GROUP(DateCanary){};

static Date at(clock_t ticks)
{
    Date date;
    date.date_time = ticks;
    return date;
}

TEST(DateCanary, dates_36_minutes_apart_counted_in_clock_t)
{
    const unsigned long minutes = 36;
    const clock_t gap = static_cast<clock_t>(minutes * 60 * CLOCKS_PER_SEC);
    CHECK(Date_compare(at(gap), at(0)) > 0);
    CHECK(Date_compare(at(0), at(gap)) < 0);
}
