# about: the test suite built with AddressSanitizer (and UndefinedBehaviorSanitizer), next to the framework's own leak checker
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of asan
build_preset asan
# Leaks stay the framework's findings, but for blocks of plain malloc (tests/lsan_suppressions.txt,
# which the asan test preset gives LeakSanitizer); small overruns of a tracked block are nobody's,
# which is why this build also has the library tests on plain malloc (docs/library_tests.md).
run_self_checks asan
run_suite asan "The asan lane"
