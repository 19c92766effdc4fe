#include "CppUTest/TestHarness.h"

#include <climits>

#include "DayTime.h"
#include "slot_values.h"

TEST_GROUP(DayTime){};

TEST(DayTime, every_slot_reads_as_its_24_hour_time)
{
    const struct {
        DayTime slot;
        const char *text;
    } slots[] = {
        {Time8AM, "08:00"}, {Time9AM, "09:00"}, {Time10AM, "10:00"}, {Time11AM, "11:00"}, {Time12PM, "12:00"},
        {Time1PM, "13:00"}, {Time2PM, "14:00"}, {Time3PM, "15:00"},  {Time4PM, "16:00"},  {Time5PM, "17:00"},
        {Time6PM, "18:00"}, {Time7PM, "19:00"}, {Time8PM, "20:00"},
    };
    for (const auto &slot : slots)
        STRCMP_EQUAL(slot.text, DayTime_to_string(slot.slot));
}

TEST(DayTime, every_value_outside_the_slots_reads_as_bad_slot)
{
    const int values[] = {13, 14, 15, 16, 255, 256, -1, -13, INT_MIN, INT_MIN + 1, INT_MAX};
    for (int value : values)
        STRCMP_EQUAL_TEXT("<BAD SLOT>", DayTime_to_string_of_value(value),
                          StringFromFormat("value %d", value).asCharString());
}
