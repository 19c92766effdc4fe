#include "CppUTest/TestHarness.h"

#include "Date.h"

// Date_create on its own: the Date group's cases build their dates by hand or by value.
TEST_GROUP(Date_create){};

TEST(Date_create, sets_the_new_date_to_the_current_clock_reading)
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
