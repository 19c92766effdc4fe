/* A canary of lint's strict warnings: a local that shadows a parameter (-Wshadow), which the
 * project's own warnings allow. */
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
