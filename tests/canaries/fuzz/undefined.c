/* A canary of the fuzz build's flags: a signed overflow on every input, which
 * UndefinedBehaviorSanitizer must report and stop the program at, not recover from. */
#include <limits.h>
#include <stddef.h>
#include <stdint.h>

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static volatile int sink;

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    volatile int most = INT_MAX;
    (void)data;
    (void)size;
    sink = most + 1;
    return 0;
}
