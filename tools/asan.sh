# about: the test suite built with AddressSanitizer, next to the framework's own leak checker
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}"
build_preset asan
# A read and a write just past a block of the plain-malloc library form (tests/canaries/).
run_canaries asan asan \
    "canary.asan.read_past_a_library_block=ERROR: AddressSanitizer: heap-buffer-overflow" \
    "canary.asan.write_past_a_library_block=ERROR: AddressSanitizer: heap-buffer-overflow"
# Leaks stay the framework's findings; small overruns of a tracked block are nobody's, which is
# why this build also has the library tests on plain malloc (docs/library_tests.md).
run_suite asan "The asan lane"
