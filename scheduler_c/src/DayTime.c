#include "DayTime.h"

static const char *const slot_texts[] = {
    "08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00", "17:00", "18:00", "19:00", "20:00",
};

const char *DayTime_to_string(DayTime dt)
{
    /* The conversion to unsigned is defined for every value and maps negative ones past the table. */
    unsigned index = (unsigned)dt;
    if (index >= sizeof slot_texts / sizeof slot_texts[0])
        return "<BAD SLOT>";
    return slot_texts[index];
}
