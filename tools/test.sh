# about: build the default preset and run the project's test suite (JUnit report: build/default/junit.xml)
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of test

# Whatever ends this run, no report of an earlier one is left to pass for its own.
rm -f build/default/junit.xml build/default/ctest.log
build_preset default
run_self_checks test
run_suite default "The test suite" --output-junit junit.xml
