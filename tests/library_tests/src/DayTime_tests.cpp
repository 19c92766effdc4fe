#include "CppUTest/TestHarness.h"

#include <climits>

#include "DayTime.h"
#include "slot_values.h"

namespace
{
const struct {
    DayTime slot;
    const char *text;
} slots[] = {
    {Time8AM, "08:00"}, {Time9AM, "09:00"}, {Time10AM, "10:00"}, {Time11AM, "11:00"}, {Time12PM, "12:00"},
    {Time1PM, "13:00"}, {Time2PM, "14:00"}, {Time3PM, "15:00"},  {Time4PM, "16:00"},  {Time5PM, "17:00"},
    {Time6PM, "18:00"}, {Time7PM, "19:00"}, {Time8PM, "20:00"},
};
} // namespace

TEST_GROUP(DayTime){};

// With the test below, the rows on both sides of each bound: 0 and 1 above the lower one, 11 and
// 12 below the upper one (here); -1 and 13 just past them (below).
TEST(DayTime, every_slot_reads_as_its_24_hour_time)
{
    for (const auto &slot : slots)
        STRCMP_EQUAL(slot.text, DayTime_to_string(slot.slot));
}

TEST(DayTime, every_value_outside_the_slots_reads_as_bad_slot)
{
    const int values[] = {13, 14, 15, 16, 255, 256, -1, -2, -13, INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1};
    for (int value : values)
        STRCMP_EQUAL_TEXT("<BAD SLOT>", DayTime_to_string_of_value(value),
                          StringFromFormat("value %d", value).asCharString());
}

// The texts are static and each call's own: one held from an earlier call still reads the same
// after calls for every other slot.
TEST(DayTime, a_text_stays_as_it_was_after_later_calls)
{
    const size_t count = sizeof slots / sizeof slots[0];
    const char *held[count];
    for (size_t i = 0; i < count; i++)
        held[i] = DayTime_to_string(slots[i].slot);
    const char *bad = DayTime_to_string_of_value(13);
    for (size_t i = 0; i < count; i++)
        DayTime_to_string(slots[count - 1 - i].slot);

    for (size_t i = 0; i < count; i++)
        STRCMP_EQUAL(slots[i].text, held[i]);
    STRCMP_EQUAL("<BAD SLOT>", bad);
}
