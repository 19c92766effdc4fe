# about: the test suite built with AddressSanitizer, next to the framework's own leak checker
set -euo pipefail
source tools/common.sh
ensure_packages "${BASE_PACKAGES[@]}"
build_preset asan
# AddressSanitizer and the framework's leak checker coexist: the framework's operator new and
# delete, defined in the program, take precedence over the sanitizer's, and end on the C library's
# malloc and free, which the sanitizer intercepts. So use after free, double free and overruns
# past a block are the sanitizer's findings, and leaks are still the framework's (a test leaves
# nothing behind, so LeakSanitizer finds nothing at exit). Two limits follow from the framework's
# allocator: it puts a 3-byte guard after every block and checks it itself on release, so an
# overrun of up to 3 bytes is reported by the framework ("Memory corruption"), not by the
# sanitizer; and the sanitizer's new/delete mismatch checks never see the program's operators.
ctest --preset asan --parallel "$(jobs)"
