// A canary of the asan lane: reads or writes the byte just past a block that the plain-malloc form
// of the library allocated (a Date from Date_create), which AddressSanitizer must stop.
#include <cstdio>
#include <cstring>

#include "Date.h"

int main(int argc, char **argv)
{
    const char *access = argc > 1 ? argv[1] : "";
    Date *date = Date_create();
    volatile unsigned char *past = reinterpret_cast<volatile unsigned char *>(date) + sizeof(Date);
    int status = 0;
    if (std::strcmp(access, "read") == 0)
        std::printf("%d\n", *past);
    else if (std::strcmp(access, "write") == 0)
        *past = 1;
    else {
        std::fprintf(stderr, "usage: canary_past_the_block read|write\n");
        status = 2;
    }
    Date_release(date);
    return status;
}
