/*
 * Tracked allocation for the list library. Private to the library: only its
 * implementation units include this header.
 *
 * acquire(s) yields an untyped block of s bytes; release(s) gives one back and
 * ignores null. Both go to the test framework's location-aware allocator, so a
 * leak report names the line of this library that allocated the block.
 *
 * When no block can be had, acquire does not return: it writes one line naming
 * the byte count and the file and line that asked, e.g.
 * "out of memory: 16 bytes for linked_list.c:23", to standard error and calls
 * abort(). Standard output is flushed before that line, so what the program
 * printed before reaches its output, a pipe included. No caller therefore ever sees a null block.
 *
 * Defining LIBRARY_PLAIN_MALLOC at build time puts the standard malloc and free
 * behind the same two macros, for builds without the framework (fuzzing,
 * benchmarking, the library tests' plain build, the installed library); no
 * test program is built that way.
 */
#ifndef COMMON_MEMORY_H
#define COMMON_MEMORY_H

#ifndef LIBRARY_PLAIN_MALLOC
#include "CppUTest/TestHarness_c.h"
#endif

/* Before the macros: the out-of-memory stop below needs them. */
#include <stdio.h>
#include <stdlib.h>

/* The name of `file` without its folders. */
static inline const char *common_memory_unit_name(const char *file)
{
    const char *name = file;
    for (const char *c = file; *c != '\0'; c++)
        if (*c == '/' || *c == '\\') /* a folder ends: '/' on every platform, '\\' in Windows names only */
            name = c + 1;
    return name;
}

/* Yields `block`; stops the program with a message when it is null. What the program wrote to
 * standard output before is flushed first: abort() drops what stdio still holds. */
static inline void *common_memory_checked(void *block, size_t size, const char *file, int line)
{
    if (block == NULL) {
        const char *name = common_memory_unit_name(file);
        fflush(stdout);
        fprintf(stderr, "out of memory: %zu bytes for %s:%d\n", size, name, line);
        abort();
    }
    return block;
}

#ifdef LIBRARY_PLAIN_MALLOC
#define acquire(s) common_memory_checked(malloc(s), (s), __FILE__, __LINE__)
#define release(s)                                                                                                     \
    do {                                                                                                               \
        if ((s) != NULL)                                                                                               \
            free(s);                                                                                                   \
    } while (0)
#else
#define acquire(s) common_memory_checked(cpputest_malloc_location((s), __FILE__, __LINE__), (s), __FILE__, __LINE__)
#define release(s)                                                                                                     \
    do {                                                                                                               \
        if ((s) != NULL)                                                                                               \
            cpputest_free_location((s), __FILE__, __LINE__);                                                           \
    } while (0)
#endif

#endif /* COMMON_MEMORY_H */
