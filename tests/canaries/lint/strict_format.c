/* A canary of lint's strict warnings: a format that is not a literal, whose arguments no one can
 * check, which only -Wformat=2 finds (-Wformat-nonliteral). */
#include <stdio.h>

void canary_format(const char *format, int value);

void canary_format(const char *format, int value)
{
    printf(format, value);
}
