/* The clang lane's canary in C: a variable left unset on one path, which clang's -Wall finds
 * (-Wsometimes-uninitialized) and gcc's does not at the build's -O0. The lane compiles it as a
 * library unit; -Werror must make it fail. */
int canary_pick(int flag);

int canary_pick(int flag)
{
    int value;
    if (flag)
        value = 1;
    return value;
}
