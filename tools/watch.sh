# about: rebuild and rerun the test suite on every save of a source, header, test or CMake file (Ctrl-C stops; --once: one run)
set -euo pipefail
source tools/lib/common.sh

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

# first_failure LOG: the first failed ctest entry's failure line, with the indented lines after it
# (CppUTest's "expected ... but was ..."), or its first line when none says error or failure.
first_failure() {
    awk '
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { if (inside) exit; inside = /\*\*\*/; next }
        !inside { next }
        message != "" { if (/^\t/) { sub(/^\t/, ""); message = message " " $0; next } exit }
        /[Ee]rror|[Ff]ail/ { message = $0; next }
        first == "" && NF { first = $0 }
        END { print (message != "" ? message : first) }' "$1"
}

# run_once: builds and runs the suite, then prints one verdict line. The run is a job of its own
# (job control, below), so that stopping the watch ends every process of it.
runs=0 run_pid=
run_once() {
    local started=$EPOCHREALTIME status=0 seconds verdict detail
    runs=$((runs + 1))
    (
        build_preset default >/dev/null 2>&1
        ctest --preset default --parallel "$(build_jobs)" </dev/null >build/default/ctest.log 2>&1 || exit 4
    ) &
    run_pid=$!
    wait "$run_pid" || status=$?
    run_pid=
    seconds=$(awk -v from="$started" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.2f", to - from }')
    case $status in
        0) verdict="passed ($seconds sec)" ;;
        4)
            detail=$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \(.*\) ([^)]*)$/\1/p' \
                build/default/ctest.log | paste -sd, | sed 's/,/, /g')
            verdict="FAILED ($seconds sec): $detail; first failure: $(first_failure build/default/ctest.log)"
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
