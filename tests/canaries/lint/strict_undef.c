/* A canary of lint's strict warnings: #if on a macro that is not defined, which only -Wundef
 * finds. */
int canary_undefined_macro(void);

int canary_undefined_macro(void)
{
#if CANARY_NOT_DEFINED
    return 1;
#else
    return 0;
#endif
}
