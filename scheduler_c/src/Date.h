/*
 * A Date is one reading of the program's processor clock, not a calendar date:
 * two readings within one clock tick are equal, and the count restarts with
 * every run.
 *
 * Allocating function: Date_create. When memory runs out it stops the program
 * with a message on standard error; it never returns null.
 */
#ifndef DATE_H
#define DATE_H

#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Date {
    clock_t date_time; /* processor time the program has used (not elapsed time), CLOCKS_PER_SEC ticks a second */
} Date;

/* Returns a new Date set to the current clock reading. The caller owns it and
 * gives it back with Date_release. */
Date *Date_create(void);

/* Stores the current clock reading in `date` (a live heap Date or one kept by value). */
void Date_to_now(Date *date);

/* Returns lhs minus rhs in ticks: negative when lhs is earlier, 0 when equal,
 * positive when later. A gap wider than int saturates at INT_MAX or -INT_MAX. */
int Date_compare(Date lhs, Date rhs);

/* Gives back a Date from Date_create. Null does nothing. */
void Date_release(Date *d);

#ifdef __cplusplus
}
#endif

#endif /* DATE_H */
