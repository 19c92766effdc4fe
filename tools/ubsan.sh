# about: the test suite built with UndefinedBehaviorSanitizer, by gcc and by clang; any undefined behaviour stops a program
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of ubsan
# Each compiler folds away some undefined operations before its sanitizer sees them (gcc turns
# `a - b == 0` into `a == b`): the suite runs in a build of each. Clang's is the clang lane's
# tree (clang 19 at -Werror), whose test programs carry the sanitizer too.
build_preset ubsan
build_preset clang
# -fno-sanitize-recover=all makes the first finding end the program with a failure status.
export UBSAN_OPTIONS=print_stacktrace=1
run_self_checks ubsan
run_suite ubsan "The ubsan lane's gcc build"
run_suite clang "The ubsan lane's clang build (build/clang)"
