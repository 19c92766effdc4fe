#include "CppUTest/TestHarness.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "Date.h"

static_assert(std::is_signed<clock_t>::value, "the cases below are written for a signed clock_t");

TEST_GROUP(Date)
{
    static Date at(clock_t ticks)
    {
        Date date;
        date.date_time = ticks;
        return date;
    }

    struct Case {
        clock_t lhs;
        clock_t rhs;
        int expected;
    };

    template <size_t N> static void check_compare(const Case(&cases)[N])
    {
        for (size_t i = 0; i < N; i++)
            LONGS_EQUAL_TEXT(cases[i].expected, Date_compare(at(cases[i].lhs), at(cases[i].rhs)),
                             StringFromFormat("case %lu", (unsigned long)i).asCharString());
    }
};

// A Date holds the clock reading as it is, so two readings within one tick are equal, and equal
// dates compare as 0 (cases below).
// Taking two readings and hoping for one tick is not reliable: under valgrind a single reading
// takes longer than the microsecond tick of Linux.
TEST(Date, a_reading_is_the_processor_clock_at_that_moment)
{
    const clock_t before = clock();
    Date date;
    Date_to_now(&date);
    const clock_t after = clock();

    CHECK(before <= date.date_time);
    CHECK(date.date_time <= after);
}

TEST(Date, a_later_reading_compares_greater)
{
    Date earlier, later;
    Date_to_now(&earlier);
    // Spins (the processor clock counts this work) until the clock moves, within a bound.
    long spins = 0;
    do
        Date_to_now(&later);
    while (later.date_time == earlier.date_time && ++spins < 100000000L);

    CHECK(Date_compare(later, earlier) > 0);
    CHECK(Date_compare(earlier, later) < 0);
}

TEST(Date, compare_yields_0_for_equal_dates_and_the_difference_where_it_fits_in_int)
{
    const Case cases[] = {
        {0, 0, 0},
        {42, 42, 0},
        {43, 42, 1},
        {42, 43, -1},
        {-5, 5, -10},
        {INT_MAX, 0, INT_MAX},
        {0, INT_MAX, -INT_MAX},
        {INT_MAX - 1, -1, INT_MAX},
        {-1, INT_MAX - 1, -INT_MAX},
        // Just below the bound, in both signs and from both ends of int.
        {INT_MAX - 1, 0, INT_MAX - 1},
        {0, INT_MAX - 1, -(INT_MAX - 1)},
        {INT_MAX, 1, INT_MAX - 1},
        {1, INT_MAX, -(INT_MAX - 1)},
        {-1, -INT_MAX, INT_MAX - 1},
        {-INT_MAX, -1, -(INT_MAX - 1)},
        // At the bound.
        {-1, INT_MIN, INT_MAX},
        {INT_MIN, -1, -INT_MAX},
        {0, -INT_MAX, INT_MAX},
        {-INT_MAX, 0, -INT_MAX},
        {INT_MIN + 1, 0, -INT_MAX},
        {0, INT_MIN + 1, INT_MAX},
    };
    check_compare(cases);
}

TEST(Date, compare_saturates_a_difference_beyond_int_with_the_right_sign)
{
    const clock_t max = std::numeric_limits<clock_t>::max();
    const clock_t min = std::numeric_limits<clock_t>::min();
    // The first four: one step above the bound, in both signs.
    const Case cases[] = {
        {INT_MAX, -1, INT_MAX}, {-1, INT_MAX, -INT_MAX}, {INT_MIN, 0, -INT_MAX}, {0, INT_MIN, INT_MAX},
        {max, 0, INT_MAX},      {0, max, -INT_MAX},      {min, 0, -INT_MAX},     {0, min, INT_MAX},
        {max, min, INT_MAX},    {min, max, -INT_MAX},    {max, max, 0},          {min, min, 0},
    };
    check_compare(cases);
}

// Where clock_t is wider than int, both operands lie beyond int's range here: the difference is
// the whole counts', whichever operand is the later one.
TEST(Date, compare_reads_both_operands_whole)
{
    const clock_t max = std::numeric_limits<clock_t>::max();
    const clock_t min = std::numeric_limits<clock_t>::min();
    const clock_t high = max / 2 + 3, low = min / 2 - 3;
    const Case cases[] = {
        {max, max - 7, 7},    {max - 7, max, -7}, {min + 7, min, 7},  {min, min + 7, -7}, {high, high - 1, 1},
        {high - 1, high, -1}, {low, low - 1, 1},  {low - 1, low, -1}, {high, high, 0},    {low, low, 0},
    };
    check_compare(cases);
}

// 36 minutes of processor time: more ticks than int holds where clock_t counts microseconds. Where
// clock_t is no wider than int (32-bit glibc: 2^31 microseconds are under 36 minutes) the widest gap
// it holds stands in, computed in intmax_t: the product in clock_t would overflow.
TEST(Date, dates_36_minutes_apart_compare_with_the_right_sign)
{
    const intmax_t minutes_36 = static_cast<intmax_t>(36) * 60 * CLOCKS_PER_SEC;
    const clock_t gap = static_cast<clock_t>(std::min<intmax_t>(minutes_36, std::numeric_limits<clock_t>::max()));
    for (clock_t start :
         {static_cast<clock_t>(0), static_cast<clock_t>(-gap / 2), std::numeric_limits<clock_t>::max() - gap}) {
        CHECK(Date_compare(at(start + gap), at(start)) > 0);
        CHECK(Date_compare(at(start), at(start + gap)) < 0);
    }
}

TEST(Date, create_sets_the_new_date_to_the_current_clock_reading)
{
    // Waits for the clock to move on first, so that neither a reading taken before this test
    // nor a block that was never written (zeros or an old Date) can pass for a fresh reading.
    const clock_t start = clock();
    clock_t before = start;
    for (long spins = 0; before == start && spins < 100000000L; spins++)
        before = clock();
    CHECK_TEXT(before != start, "the processor clock did not move");

    Date *date = Date_create();
    const clock_t after = clock();
    const clock_t reading = date->date_time;
    Date_release(date);

    CHECK(before <= reading && reading <= after);
}

TEST(Date, release_of_null_does_nothing)
{
    Date_release(nullptr);
}
