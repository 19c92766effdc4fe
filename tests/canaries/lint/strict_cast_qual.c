/* A canary of lint's strict warnings: a cast that drops const, which only -Wcast-qual finds. */
char *canary_unconst(const char *text);

char *canary_unconst(const char *text)
{
    return (char *)text;
}
