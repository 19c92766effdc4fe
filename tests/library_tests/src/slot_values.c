/*
 * Casts plain ints to DayTime, then forwards them to the library.
 */
#include "slot_values.h"

const char *DayTime_to_string_of_value(int value)
{
    return DayTime_to_string((DayTime)value);
}

Event *event_create_with_slot_value(Date date, int value)
{
    return event_create(date, (DayTime)value);
}
