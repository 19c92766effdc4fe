# about: rebuild and rerun the test suite on every save of a source, header, test or CMake file (Ctrl-C stops; --once: one run)
set -euo pipefail
source tools/lib/common.sh
source tools/lib/filters.sh

read_filters "$@"
set -- "${arguments[@]}"
once=
if [[ ${1:-} == --once ]]; then
    once=1
    shift
fi
no_options "$@"
ensure_packages_of watch

# relevant PATH: true for a file whose save can change what the suite builds or checks.
relevant() {
    case ${1##*/} in
        *.c | *.h | *.cpp | *.hpp | *.cmake | CMakeLists.txt | CMakePresets.json | *.py | *.json) return 0 ;;
    esac
    return 1
}

# failed_entries JUNIT: the failed entries of ctest's JUnit report, then the first one's failure:
# "NAME, NAME; first failure: LINE", where LINE is the first line of its output that says error or
# failure, with the tab-indented lines after it (CppUTest's "expected ... but was ..."), or its first
# line when none says so. An entry that could not start counts as failed, as ctest counts it, but
# not one skipped on purpose (a SKIP_ property).
failed_entries() {
    python3 -S - "$1" <<'EOF'
import re, sys, xml.etree.ElementTree as tree

def failed(entry):
    skip = entry.find("skipped")
    return entry.get("status") == "fail" or (
        entry.get("status") == "notrun" and not (skip is not None and skip.get("message", "").startswith("SKIP_")))

entries = [entry for entry in tree.parse(sys.argv[1]).iter("testcase") if failed(entry)]
output = (entries[0].findtext("system-out") or "").splitlines() if entries else []
said = [n for n, line in enumerate(output) if re.search("[Ee]rror|[Ff]ail", line)]
message = [line for line in output if line.strip()][:1]
if said:
    message = [output[said[0]]]
    for line in output[said[0] + 1:]:
        if not line.startswith("\t"):
            break
        message.append(line[1:])
print(", ".join(entry.get("name") for entry in entries) + "; first failure: " + (" ".join(message) or "no output"))
EOF
}

# run_once: builds and runs the suite, then prints one verdict line. The run is a job of its own
# (job control, below), so that stopping the watch ends every process of it.
runs=0 run_pid=
run_once() {
    local started=$EPOCHREALTIME status=0 seconds verdict detail
    runs=$((runs + 1))
    (
        build_preset default >/dev/null 2>&1
        rm -f build/default/watch-junit.xml # never an earlier run's verdict
        ctest --preset default --parallel "$(build_jobs)" --output-junit watch-junit.xml "${filters[@]}" </dev/null \
            >build/default/ctest.log 2>&1 || exit 4
    ) &
    run_pid=$!
    wait "$run_pid" || status=$?
    run_pid=
    seconds=$(awk -v from="$started" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.2f", to - from }')
    # A filtered run says how many entries ran (ctest's count) and what selected them.
    if [[ -n $filters_shown && ($status == 0 || $status == 4) ]]; then
        seconds="$(entries_of "$(entries_ran build/default/ctest.log)") $filters_shown; $seconds"
    fi
    case $status in
        0) verdict="passed ($seconds sec)" ;;
        4)
            detail=$(failed_entries build/default/watch-junit.xml 2>/dev/null) ||
                detail="ctest wrote no report of its entries; see build/default/ctest.log"
            verdict="FAILED ($seconds sec): $detail"
            ;;
        *)
            detail=$(grep -m 1 -E 'error|Error' build/default.log || echo "see build/default.log")
            verdict="FAILED to build ($seconds sec): $detail"
            ;;
    esac
    echo "run $runs: ${verdict//"$PWD/"/}"
    ((status == 0))
}

set -m
watcher=
# On any exit: the run going on and inotifywait are ended, and waited for.
end_children() {
    {
        if [[ -n $run_pid ]]; then kill -TERM -- "-$run_pid" || true; fi
        if [[ -n $watcher ]]; then kill "$watcher" || true; fi
        wait || true
    } 2>/dev/null # not job control's notice of the run it ended
}
trap end_children EXIT
if [[ -n $once ]]; then
    run_once
    exit
fi
# Ctrl-C (or a TERM) is how the watch is meant to end: a success.
trap 'echo "watch stopped"; exit 0' INT TERM

# The kernel's notifications of the tree's files, build folders and git's own left out: one path
# per line as each file is written, moved into place or removed. It ignores Ctrl-C: the watch
# ends it when it stops.
exec {events}< <(trap '' INT; exec inotifywait -m -r --format '%w%f' -e close_write -e moved_to -e moved_from -e delete \
    --exclude '^\./(build[^/]*|\.git)(/|$)' . 2>&1)
watcher=$!
line='' last=''
until [[ $line == "Watches established." ]]; do
    [[ -z $line ]] || last=$line
    if ! read -r line <&"$events"; then
        echo "error: inotifywait could not watch the tree${last:+: $last}" >&2
        exit 1
    fi
done

# saved SECONDS: reads the paths that come until SECONDS pass with none; true when any of them
# is relevant. A save is often several events (an editor writes, renames, removes a backup).
saved() {
    local path found=1
    while read -r -t "$1" path <&"$events"; do
        relevant "$path" && found=0
    done
    return "$found"
}

echo "watching $PWD: every save of a source, header, test or CMake file reruns the suite (Ctrl-C stops)"
run_once || true
while :; do
    # Saves made during the run make one more run; otherwise wait for the next save.
    if ! saved 0.1; then
        while :; do
            if ! read -r line <&"$events"; then
                echo "error: inotifywait stopped watching" >&2
                exit 1
            fi
            relevant "$line" && break
        done
        saved 0.1 || true
    fi
    run_once || true
done
