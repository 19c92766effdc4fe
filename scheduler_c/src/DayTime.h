/* The thirteen hourly appointment slots, from eight in the morning to eight in the evening. */
#ifndef DAYTIME_H
#define DAYTIME_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum DayTime {
    Time8AM,
    Time9AM,
    Time10AM,
    Time11AM,
    Time12PM,
    Time1PM,
    Time2PM,
    Time3PM,
    Time4PM,
    Time5PM,
    Time6PM,
    Time7PM,
    Time8PM
} DayTime;

/* Returns the slot as a 24-hour time ("08:00" to "20:00"), or "<BAD SLOT>" for any
 * other value. The text is static: the caller never frees it. */
const char *DayTime_to_string(DayTime dt);

#ifdef __cplusplus
}
#endif

#endif /* DAYTIME_H */
