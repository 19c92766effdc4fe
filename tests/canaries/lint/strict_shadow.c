/* A canary of lint's strict warnings: a local that shadows a parameter, which only -Wshadow
 * finds. */
int canary_shadowing(int value);

int canary_shadowing(int value)
{
    int total = value;
    {
        int value = 1;
        total += value;
    }
    return total;
}
