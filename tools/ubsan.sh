# about: the test suite built with UndefinedBehaviorSanitizer; any undefined behaviour stops a program
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of ubsan
build_preset ubsan
# -fno-sanitize-recover makes the first finding end the program with a failure status.
export UBSAN_OPTIONS=print_stacktrace=1
run_self_checks ubsan
run_suite ubsan "The ubsan lane"
