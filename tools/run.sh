# about: build the default preset, run the four programs, judge each outcome, then report the library coverage
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of run
# judge ARGUMENTS: the judge of the outcomes, tests/judge.py, on Debian's python3 when it is there
# (as the program checks are) rather than a version manager's launcher: once on the real runs, and
# first on its known-bad inputs, recorded outputs of faulted programs, each of which it must find
# unexpected (the rows call it).
python=/usr/bin/python3
[[ -x $python ]] || python=python3
judge() { "$python" tests/judge.py "$@"; }
# The known-bad inputs need nothing of the build, so they run while the programs are built, run
# and measured; the verdict waits for them.
mkdir -p build/self-checks
self_checks_log=build/self-checks/run.log
run_self_checks run >"$self_checks_log" 2>&1 &
self_checks=$!
trap 'kill "$self_checks" 2>/dev/null || true' EXIT

build=build/default
build_preset default
find "$build" -name '*.gcda' -delete
outputs=$build/run-output
mkdir -p "$outputs"

# The runs of tests/programs.tsv (its column run), in its order: each program (in its folder of
# the build) with what its command line gets (a report of its tests, or the framework's usage
# text), then its arguments. Every outcome is judged by tests/judge.py, which the program checks
# and the valgrind lane judge by too.
judged=()
while IFS=$'\t' read -r -u 3 program folder kind runs _; do
    [[ $program == [^#]* && $runs != - ]] || continue
    IFS=, read -ra runs <<<"$runs"
    for run in "${runs[@]}"; do
        read -r answer arguments <<<"$run"
        name="$program${arguments:+ $arguments}"
        printf '\n========== %s ==========\n' "$name"
        output=$outputs/${name// /_}.txt
        set +e
        # shellcheck disable=SC2086 # the arguments split into words
        "$build/$folder/$program" $arguments </dev/null 2>&1 | tee "$output"
        status=${PIPESTATUS[0]}
        set -e
        judged+=(--run "$name" "$kind" "$answer" "$status" "$output")
    done
done 3<tests/programs.tsv
printf '\n'
judge_status=0
judge "${judged[@]}" || judge_status=$?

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

self_checks_status=0
wait "$self_checks" || self_checks_status=$?
trap - EXIT
if ((self_checks_status != 0)); then
    cat "$self_checks_log" >&2
    echo "The run FAILED: the judge let a known-bad input through; its verdicts above are not to be trusted." >&2
    exit 1
fi
cat "$self_checks_log"
# The judge's exit status is 4 for an unexpected outcome; anything else is an error of its own.
if ((judge_status == 4)); then
    echo "The run FAILED: a program's outcome is not the expected one (UNEXPECTED above)." >&2
    exit 1
elif ((judge_status != 0)); then
    echo "The run FAILED: tests/judge.py failed (exit status $judge_status)." >&2
    exit 1
fi
if ((coverage_status != 0)); then
    echo "The run FAILED: no coverage report." >&2
    exit 1
fi
echo "Every program's outcome is the expected one."
