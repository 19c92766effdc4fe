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
# The framework ends each leak report with a note on malloc/free replacements, which does not
# apply to the library units: the line after it says what does.
explain_leak_note() {
    sed -u '/check whether your malloc\/free replacements are working/a\
\t(Not so here: every library block goes through acquire/release, which the tests build on the framework'"'"'s\
\tallocator. The block was allocated where "Allocated at" says, and nothing released it.)'
}
run_suite default "$what" --output-junit junit.xml "${filters[@]}" | explain_leak_note
