/* A canary of lint's strict warnings: an int narrowed to a short without a cast, which only
 * -Wconversion finds. */
short canary_narrowing(int value);

short canary_narrowing(int value)
{
    return value;
}
