# about: the test suite built with AddressSanitizer, next to the framework's own leak checker
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}"
build_preset asan
# The framework's operator new and delete, defined in each program, win over the sanitizer's and
# end on malloc and free, which it intercepts: use after free, double free and overruns are its
# findings, leaks stay the framework's. Past a tracked block, writes to bytes 0-2 are reported by
# the framework ("Memory corruption"), reads there and anything at bytes 3-7 by nobody, bytes 8 on
# by the sanitizer; the library tests on plain malloc (in this build too) see every overrun.
run_suite asan "The asan lane"
