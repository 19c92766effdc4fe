# about: fresh coverage build, run the whole test suite, then write the library coverage report (HTML, Cobertura XML)
set -euo pipefail
source tools/common.sh
ensure_packages "${BASE_PACKAGES[@]}"

# A tree of its own, rebuilt from nothing, so no data of an earlier build or run is counted.
build=build/coverage
rm -rf "$build"
build_preset coverage

# The suite runs every instrumented program and the library test program; each writes its
# coverage data beside its object files. The report is written even when a test fails.
set +e
ctest --preset coverage --parallel "$(jobs)"
tests_status=$?
set -e

report=$build/report
mkdir -p "$report"
printf '\n========== coverage of the library units ==========\n'
gcovr --config gcovr.cfg --root . \
    --html-details "$report/index.html" \
    --cobertura "$report/coverage.xml" \
    --txt - --print-summary \
    "$build"
echo "HTML report:   $report/index.html"
echo "Cobertura XML: $report/coverage.xml"
if ((tests_status != 0)); then
    echo "error: some tests failed (see above); the report shows the coverage of that run" >&2
fi
exit "$tests_status"
