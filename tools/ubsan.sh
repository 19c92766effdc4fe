# about: the test suite built with UndefinedBehaviorSanitizer; any undefined behaviour stops a program
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}"
build_preset ubsan
# -fno-sanitize-recover makes the first finding end the program with a failure status.
export UBSAN_OPTIONS=print_stacktrace=1
# Two undefined operations the sanitizer must stop (tests/canaries/).
run_canaries ubsan ubsan \
    "canary.ubsan.signed_overflow=runtime error: signed integer overflow" \
    "canary.ubsan.shift_past_width=runtime error: shift exponent 32 is too large"
run_suite ubsan "The ubsan lane"
