# about: build the whole tree with clang 19 at -Werror (every program, the suite, the fuzz target, the benchmarks; the test programs with UndefinedBehaviorSanitizer) and run the test suite
set -euo pipefail
source tools/lib/common.sh
source tools/lib/compile_as.sh
no_options "$@"
ensure_packages_of clang

# Whatever ends this run, no report of an earlier one is left to pass for its own.
lock_build clang
rm -f build/clang/junit.xml build/clang/ctest.log
build_preset clang
run_self_checks clang
run_suite clang "The test suite built by clang 19" --output-junit junit.xml
