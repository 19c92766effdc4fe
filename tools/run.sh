# about: build the default preset, run the four programs, judge each outcome, then report the library coverage
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}"

build=build/default
build_preset default
find "$build" -name '*.gcda' -delete
outputs=$build/run-output
mkdir -p "$outputs"

summaries=()
unexpected=0

# judge NAME STATUS OUTPUT_FILE: one summary line for a program's run, saying whether its outcome
# is the expected one and why; an unexpected outcome marks the whole run as failed.
judge() {
    local name=$1 status=$2 output=$3 closing tests failed_names verdict
    closing=$(grep -E '^(OK|Errors) \(' "$output" | tail -n 1 || true)
    # The tests that failed, by name: "Failure in TEST(Scheduler_tests, find_event_broken)".
    local names=() failed
    mapfile -t names < <(sed -nE 's/.*Failure in TEST\([^,]+, *([^)]+)\).*/\1/p' "$output" | sort -u)
    failed=${#names[@]}
    failed_names=$(IFS=,; echo "${names[*]}")
    failed_names=${failed_names//,/, }
    tests=$(sed -nE 's/.*[(, ]([0-9]+) tests,.*/\1/p' <<<"$closing")

    local what expected="" why=""
    case $name in
        "barerunner -x")
            what="usage text"
            [[ $closing == "" ]] || what="a test report"
            grep -q '^usage ' "$output" || what="no usage text"
            if [[ $what == "usage text" ]] && ((status == 1)); then
                expected=1 why="the framework prints its usage for an option it does not know"
            fi
            ;;
        barerunner)
            what="0 tests"
            [[ $closing == *"ran nothing"* ]] || what="${tests:-no} tests"
            if [[ $closing == *"ran nothing"* ]] && ((status == 1)); then
                expected=1 why="CppUTest 4.0 reports a run of zero tests as an error"
            fi
            ;;
        *)
            what="${tests:-no} tests, $failed failed${failed_names:+ ($failed_names)}"
            if [[ -z $closing || $closing == *"ran nothing"* ]] || ((status != failed)); then
                expected=""
            elif ((failed == 0)); then
                expected=1
                [[ $name == schedrunner* ]] && why="find_event_broken passed: the clock did not tick during it"
            elif [[ $name == schedrunner* && $failed_names == find_event_broken ]]; then
                expected=1 why="find_event_broken depends on the clock and fails on Linux"
            fi
            ;;
    esac
    if ((status >= 128)); then
        what="killed by signal $((status - 128))"
    elif [[ -z $closing && $name != "barerunner -x" ]]; then
        what="no closing report line (it did not run to its end)"
    fi
    if [[ -n $expected ]]; then
        verdict="expected${why:+ — $why}"
    else
        verdict="UNEXPECTED"
        unexpected=1
    fi
    summaries+=("$(printf '%-17s %s, exit status %d: %s' "$name" "$what" "$status" "$verdict")")
}

# Each program as a user starts it, and barerunner once more with an option the framework does not
# know, which shows that the command line reaches it.
runs=(listrunner schedrunner schedrunner_orig barerunner "barerunner -x")
for run in "${runs[@]}"; do
    read -r program arguments <<<"$run"
    printf '\n========== %s ==========\n' "$run"
    output=$outputs/${run// /_}.txt
    set +e
    # shellcheck disable=SC2086 # the arguments split into words
    "$build/$program/$program" $arguments </dev/null 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    set -e
    judge "$run" "$status" "$output"
done

printf '\n========== summary ==========\n'
printf '%s\n' "${summaries[@]}"

printf '\n========== coverage of the library units (the four programs) ==========\n'
report=$build/coverage-four-programs
coverage_status=0
if check_coverage_data "$build"; then
    mkdir -p "$report"
    library_coverage "$build" "Library coverage: the four programs" \
        --txt - --html-details "$report/index.html" || coverage_status=$?
    echo "HTML coverage report: $report/index.html"
else
    coverage_status=1
fi

if ((unexpected)); then
    echo "The run FAILED: a program's outcome is not the expected one (UNEXPECTED above)." >&2
    exit 1
fi
if ((coverage_status != 0)); then
    echo "The run FAILED: no coverage report." >&2
    exit 1
fi
echo "Every program's outcome is the expected one."
