# about: build everything and run the project's test suite (JUnit report: build/default/junit.xml)
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}"

build_preset default
# The whole ctest output goes to a log; the screen shows what failed (each failed test's output,
# as the preset asks for it) and ctest's closing lines, not a line per passed test.
log=build/default/ctest.log
echo "Running the test suite (log: $log) ..."
set +e
ctest --preset default --no-tests=error --output-junit junit.xml --parallel "$(build_jobs)" </dev/null 2>&1 |
    tee "$log" | grep -vE '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$)|^Test project '
status=${PIPESTATUS[0]}
set -e
echo "JUnit report: build/default/junit.xml"
if ((status != 0)); then
    echo "The test suite FAILED (ctest exit status $status); the failed tests are listed above." >&2
    exit "$status"
fi
echo "The test suite passed."
