# about: fresh coverage build, run the whole test suite, then write the library coverage report (HTML, Cobertura XML)
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of coverage

# A tree of its own, rebuilt from nothing, so no data of an earlier build or run is counted.
build=build/coverage
lock_build coverage
rm -rf "$build"
build_preset coverage

# coverage_run [CTEST_OPTION...]: runs the suite (or the entries the options select) for coverage,
# then writes the report even when a test failed; fails when a test failed or no report came.
# Every instrumented program and the library test program write their coverage data beside their
# object files.
# shellcheck disable=SC2120 # the lane's known-bad input gives options (tests/self_checks.tsv)
coverage_run() {
    local log=$build/ctest.log tests_status=0 report=$build/report
    echo "Running the whole test suite for coverage (log: $log) ..."
    ctest --preset coverage --parallel "$(build_jobs)" "$@" </dev/null >"$log" 2>&1 || tests_status=$?
    if ((tests_status != 0)); then
        echo "error: some tests failed; ctest's closing lines (the whole output: $log):" >&2
        sed -n '/tests passed, /,$p' "$log" >&2
    fi
    printf '\n========== coverage of the library units (the whole test suite) ==========\n'
    check_coverage_data "$build" || return 1
    mkdir -p "$report"
    library_coverage "$build" "Library coverage: the whole test suite" \
        --html-details "$report/index.html" \
        --cobertura "$report/coverage.xml" \
        --txt - --print-summary
    echo "HTML report:   $report/index.html"
    echo "Cobertura XML: $report/coverage.xml"
    if ((tests_status != 0)); then
        echo "The coverage run FAILED: some tests failed (see $log); the report shows the coverage of that run" >&2
        return "$tests_status"
    fi
    echo "The coverage run passed."
}

run_self_checks coverage
# What the known-bad inputs' runs wrote is not counted.
find "$build" -name '*.gcda' -delete
# shellcheck disable=SC2119 # the real run takes no options
coverage_run
