# about: the test suite built with AddressSanitizer, next to the framework's own leak checker
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of asan
build_preset asan
# Leaks stay the framework's findings, but for blocks of plain malloc (tests/lsan_suppressions.txt);
# small overruns of a tracked block are nobody's, which is why this build also has the library
# tests on plain malloc (docs/library_tests.md).
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan_suppressions.txt
run_self_checks asan
run_suite asan "The asan lane"
