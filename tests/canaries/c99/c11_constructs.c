/* The c99 lane's canary: a construct of C11 that C99 lacks in each form of a library unit (the
 * framework's, and plain malloc's). Compiled as C99 with -pedantic-errors, each form must fail. */
#ifndef LIBRARY_PLAIN_MALLOC
_Static_assert(sizeof(int) >= 2, "int holds 16 bits");
#else
_Noreturn void canary_stop(void);
#endif
