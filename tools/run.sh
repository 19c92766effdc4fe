# about: build the four programs, run each, then summarise their results and the library coverage
set -euo pipefail
source tools/common.sh
ensure_packages "${BASE_PACKAGES[@]}"

build=build/default
build_preset default
find "$build" -name '*.gcda' -delete

programs=(listrunner schedrunner schedrunner_orig barerunner)
summaries=()
crashed=0
for program in "${programs[@]}"; do
    printf '\n========== %s ==========\n' "$program"
    log=$(mktemp)
    set +e
    "$build/$program/$program" | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
    # The framework's closing line, e.g. "Errors (1 failures, 2 tests, 2 ran, ...)".
    closing=$(grep -E '^(OK|Errors) \(' "$log" | tail -n 1 || true)
    rm -f "$log"
    if ((status >= 128)) || [[ -z $closing ]]; then
        summaries+=("$(printf '%-17s did not run to its end (exit status %d)' "$program" "$status")")
        crashed=1
        continue
    fi
    if [[ $closing == *"ran nothing"* ]]; then
        summaries+=("$(printf '%-17s 0 tests run (the framework reports a run of nothing as an error), exit status %d' \
            "$program" "$status")")
        continue
    fi
    ran=$(sed -E 's/.* ([0-9]+) ran,.*/\1/' <<<"$closing")
    failed=$(sed -nE 's/.*\(([0-9]+) failures,.*/\1/p' <<<"$closing")
    summaries+=("$(printf '%-17s %s tests run, %s failed, exit status %d' "$program" "$ran" "${failed:-0}" "$status")")
done

printf '\n========== summary ==========\n'
printf '%s\n' "${summaries[@]}"

printf '\n========== coverage of the library units ==========\n'
mkdir -p "$build/coverage"
gcovr --config gcovr.cfg --root . --txt - --html-details "$build/coverage/index.html" "$build"
echo "HTML coverage report: $build/coverage/index.html"
exit "$crashed"
