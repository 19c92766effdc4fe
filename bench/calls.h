/*
 * Out-of-line functions that every implementation's benchmark calls the same way, compiled in
 * a unit of their own (never link-time optimised), so that no caller can inline them:
 *  - the match functions of the searches, one per calling convention, each one call of strcmp
 *    whose result is turned into the answer;
 *  - two empty functions shaped like linked_list_has_next and linked_list_next, which measure
 *    what two calls per element cost with no list behind them.
 */
#ifndef BENCH_CALLS_H
#define BENCH_CALLS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The list's and the raw chase's match function (COMP_F): non-zero when the texts are equal. */
int bench_text_matches(const void *element, const void *probe);

/* GSList's match function (GCompareFunc): 0 when the texts are equal, 1 otherwise. Not a
 * plain tail call of strcmp, so that it does the same work as bench_text_matches. */
int bench_text_differs(const void *element, const void *probe);

/* Return 1 and their argument: nothing else. */
int bench_empty_has_next(void *position);
void *bench_empty_next(void *position);

#ifdef __cplusplus
}
#endif

#endif /* BENCH_CALLS_H */
