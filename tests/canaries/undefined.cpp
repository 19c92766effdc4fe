// A canary of the ubsan lane: each operation named on the command line is undefined behaviour,
// which a build with -fsanitize=undefined -fno-sanitize-recover must stop with a failure status.
// The operands come from the command line, so the compiler cannot see the outcome.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const char *operation = argc > 1 ? argv[1] : "";
    // INT_MAX and an int's width in bits, read at run time.
    int big = static_cast<int>(std::strtol(argc > 2 ? argv[2] : "2147483647", nullptr, 10));
    int width = static_cast<int>(std::strtol(argc > 3 ? argv[3] : "32", nullptr, 10));
    if (std::strcmp(operation, "signed_overflow") == 0)
        std::printf("%d\n", big + 1);
    else if (std::strcmp(operation, "shift_past_width") == 0)
        std::printf("%d\n", 1 << width);
    else {
        std::fprintf(stderr, "usage: canary_undefined signed_overflow|shift_past_width\n");
        return 2;
    }
    return 0;
}
