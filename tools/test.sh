# about: build the default preset and run the project's test suite (JUnit report: build/default/junit.xml)
set -euo pipefail
source tools/lib/common.sh
source tools/lib/filters.sh
read_filters "$@"
no_options "${arguments[@]}"
ensure_packages_of test

# Whatever ends this run, no report of an earlier one is left to pass for its own.
rm -f build/default/junit.xml build/default/ctest.log
build_preset default
run_self_checks test
what="The test suite"
if [[ -n $filters_shown ]]; then # the verdict says how many entries the filters let through
    what+=" ($(entries_of "$(ctest --preset default -N "${filters[@]}" </dev/null | sed -n 's/^Total Tests: //p')") $filters_shown)"
fi
run_suite default "$what" --output-junit junit.xml "${filters[@]}"
