/*
 * Matches texts under two opposite result conventions and answers iterator-shaped calls without a
 * list.
 */
#include "calls.h"

#include <string.h>

int bench_text_matches(const void *element, const void *probe)
{
    return strcmp((const char *)element, (const char *)probe) == 0;
}

int bench_text_differs(const void *element, const void *probe)
{
    return strcmp((const char *)element, (const char *)probe) != 0;
}

int bench_empty_has_next(void *position)
{
    (void)position;
    /* Never signals an end, so the caller must bound its loop. */
    return 1;
}

void *bench_empty_next(void *position)
{
    return position;
}
