/*
 * Tracked allocation for the list library. Private to the library: only its
 * implementation unit includes this header.
 *
 * acquire(s) yields an untyped block of s bytes; release(s) gives one back and
 * ignores null. Both go to the test framework's location-aware allocator, so a
 * leak report names the line of this library that allocated the block.
 *
 * Defining LIBRARY_PLAIN_MALLOC at build time puts the standard malloc and free
 * behind the same two macros, for builds without the framework (fuzzing,
 * benchmarking); no shipped program is built that way.
 */
#ifndef COMMON_MEMORY_H
#define COMMON_MEMORY_H

#ifdef LIBRARY_PLAIN_MALLOC
#define acquire(s) malloc(s)
#define release(s)                                                                                                     \
    do {                                                                                                               \
        if ((s) != NULL)                                                                                               \
            free(s);                                                                                                   \
    } while (0)
#else
#include "CppUTest/TestHarness_c.h"
#define acquire(s) cpputest_malloc_location((s), __FILE__, __LINE__)
#define release(s)                                                                                                     \
    do {                                                                                                               \
        if ((s) != NULL)                                                                                               \
            cpputest_free_location((s), __FILE__, __LINE__);                                                           \
    } while (0)
#endif

#include <stdlib.h>

#endif /* COMMON_MEMORY_H */
