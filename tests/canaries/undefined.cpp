// A canary of the ubsan lane: each operation named on the command line is undefined behaviour,
// which a build with -fsanitize=undefined -fno-sanitize-recover=all must stop with a failure status.
// The operands come from the command line, so the compiler cannot see the outcome.
// difference_is_zero overflows in a comparison that gcc rewrites as a == b before its sanitizer
// sees it: only clang's build stops there.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const char *operation = argc > 1 ? argv[1] : "";
    // INT_MAX, an int's width in bits and INT_MIN, read at run time.
    int big = static_cast<int>(std::strtol(argc > 2 ? argv[2] : "2147483647", nullptr, 10));
    int width = static_cast<int>(std::strtol(argc > 3 ? argv[3] : "32", nullptr, 10));
    int least = static_cast<int>(std::strtol(argc > 4 ? argv[4] : "-2147483648", nullptr, 10));
    if (std::strcmp(operation, "signed_overflow") == 0)
        std::printf("%d\n", big + 1);
    else if (std::strcmp(operation, "shift_past_width") == 0)
        std::printf("%d\n", 1 << width);
    else if (std::strcmp(operation, "difference_is_zero") == 0)
        std::printf("%d\n", big - least == 0);
    else {
        std::fprintf(stderr, "usage: canary_undefined signed_overflow|shift_past_width|difference_is_zero\n");
        return 2;
    }
    return 0;
}
