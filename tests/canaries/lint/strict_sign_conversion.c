/* A canary of lint's strict warnings: an int taken as unsigned without a cast, which only
 * -Wsign-conversion finds (in C, -Wconversion brings it). */
unsigned canary_sign_change(int value);

unsigned canary_sign_change(int value)
{
    return value;
}
