/* A canary of lint's strict warnings: an unused local, which the project's own warnings find
 * (-Wall) and only -Werror turns into a failure. */
int canary_unused(void);

int canary_unused(void)
{
    int unused = 0;
    return 0;
}
