/* A canary of the fuzz build's flags: a read one byte past a heap block on every input, which
 * AddressSanitizer must report and stop the program at. */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static volatile char sink;

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char *block = malloc(size + 1);
    if (block == NULL)
        return 0;
    memcpy(block, data, size);
    block[size] = 0;
    sink = block[size + 1];
    free(block);
    return 0;
}
