/*
 * Slot values outside the DayTime table, for the tests. C lets an enumeration object hold any
 * value of its integer type; C++ does not (converting such an int to DayTime there is undefined
 * behaviour), so the conversion is done in this C unit and C++ never reads the value.
 */
#ifndef SLOT_VALUES_H
#define SLOT_VALUES_H

#include "Event.h"

#ifdef __cplusplus
extern "C" {
#endif

/* DayTime_to_string of the slot whose value is `value`. */
const char *DayTime_to_string_of_value(int value);

/* event_create with the slot whose value is `value`. */
Event *event_create_with_slot_value(Date date, int value);

#ifdef __cplusplus
}
#endif

#endif /* SLOT_VALUES_H */
