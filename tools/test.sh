# about: build the default preset and run the project's test suite (JUnit report: build/default/junit.xml)
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}"

build_preset default
# A copy of Date.c with a planted fault, under the library tests of Date (tests/canaries/).
run_canaries default test "canary.test.date_compare_swaps_its_operands=Failure in TEST(Date, a_later_reading_compares_greater)"
run_suite default "The test suite" --output-junit junit.xml
