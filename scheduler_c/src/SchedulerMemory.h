/*
 * Tracked allocation for the scheduler library. Private to the library: only
 * its implementation units include this header.
 *
 * acquire(s) yields an untyped block of s bytes; release(s) gives one back.
 * Unlike the list library's copy, release has no null guard: every caller
 * tests the pointer first. Both go to the test framework's location-aware
 * allocator, so a leak report names the line of this library that allocated
 * the block.
 *
 * Defining LIBRARY_PLAIN_MALLOC at build time puts the standard malloc and free
 * behind the same two macros, for builds without the framework; no shipped
 * program is built that way.
 */
#ifndef SCHEDULER_MEMORY_H
#define SCHEDULER_MEMORY_H

#ifdef LIBRARY_PLAIN_MALLOC
#define acquire(s) malloc(s)
#define release(s) free(s)
#else
#include "CppUTest/TestHarness_c.h"
#define acquire(s) cpputest_malloc_location((s), __FILE__, __LINE__)
#define release(s) cpputest_free_location((s), __FILE__, __LINE__)
#endif

#include <stdlib.h>

#endif /* SCHEDULER_MEMORY_H */
