#ifndef VALGRIND_CANARY_FAULT_H
#define VALGRIND_CANARY_FAULT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Commits the one memory fault of this canary program; nothing else in it is wrong. */
void commit_fault(void);

#ifdef __cplusplus
}
#endif

#endif
