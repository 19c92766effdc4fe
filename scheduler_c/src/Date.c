#include "Date.h"

#include <limits.h>
#include <stdint.h>

#include "SchedulerMemory.h"

Date *Date_create(void)
{
    Date *date = (Date *)acquire(sizeof(Date));
    Date_to_now(date);
    return date;
}

void Date_to_now(Date *date)
{
    date->date_time = clock();
}

/* The distance from `low` to `high` (high >= low), at most INT_MAX. Computed in
 * unsigned arithmetic, so it cannot overflow whatever the width of clock_t. */
static int clamped_gap(clock_t high, clock_t low)
{
    uintmax_t gap = (uintmax_t)high - (uintmax_t)low;
    return gap > (uintmax_t)INT_MAX ? INT_MAX : (int)gap;
}

int Date_compare(Date lhs, Date rhs)
{
    if (lhs.date_time >= rhs.date_time)
        return clamped_gap(lhs.date_time, rhs.date_time);
    return -clamped_gap(rhs.date_time, lhs.date_time);
}

void Date_release(Date *d)
{
    if (d != NULL)
        release(d);
}
