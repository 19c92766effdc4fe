/* A canary of lint's strict warnings: a stray ';' outside a function, which only -Wpedantic
 * finds. */
int canary_pedantic(void);

int canary_pedantic(void)
{
    return 0;
};
