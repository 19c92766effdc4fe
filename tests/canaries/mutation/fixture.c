/* The mutation canary: no program compiles this unit. Every run of tools/mutation.py finds its
 * mutants with the generator it uses on the library units, and expects exactly the ones that
 * expected_mutants.txt beside it lists: each kind of mutation at least once. */
#include <stdint.h>
#include <stdio.h>
#include <time.h>

int canary_compare(int a, int b);
const char *canary_name(const char *name);
int canary_count(const int *values, int size);
void canary_report(clock_t start, clock_t stop);
typedef int canary_check(void);
int canary_ready(canary_check *check);

int canary_compare(int a, int b)
{
    if (a == b)
        return 0;
    if (a != b && a < b)
        return -1;
    return a <= b || a > b || a >= b;
}

const char *canary_name(const char *name)
{
    return name;
}

int canary_count(const int *values, int size)
{
    int total = 0;
    for (int i = 0; i < size; i++)
        total = total + values[i] - 1;
    while (size-- != 0)
        total++;
    while (total > 100 && total != 200)
        total -= 2;
    return total;
}

void canary_report(clock_t start, clock_t stop)
{
    if (start == stop)
        printf("%ld ticks\n", (long)stop);
    fflush(stdout);
    uintmax_t ticks = (uintmax_t)start;
    long last = (long)stop;
    printf("%ju %ld\n", ticks, last);
}

int canary_ready(canary_check *check)
{
    if (check())
        return 1;
    return 0;
}
