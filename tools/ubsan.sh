# about: the test suite built with UndefinedBehaviorSanitizer, by gcc and by clang; any undefined behaviour stops a program
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of ubsan
# Each compiler folds away some undefined operations before its sanitizer sees them (gcc turns
# `a - b == 0` into `a == b`): the suite runs in a build of each, the trees of other lanes whose
# test programs carry the sanitizer too: gcc's is the asan lane's (with AddressSanitizer), clang's
# the clang lane's (clang 19 at -Werror). Both build with -fno-sanitize-recover=all, so the first
# finding ends the program with a failure status, and their test presets print its stack.
build_preset asan
build_preset clang
run_self_checks ubsan
run_suite asan "The ubsan lane's gcc build (build/asan)"
run_suite clang "The ubsan lane's clang build (build/clang)"
