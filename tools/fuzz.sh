# about: build the libFuzzer target and fuzz the list and the scheduler (60 s; --seconds N for longer)
set -euo pipefail
source tools/lib/common.sh

# The limits: each default, and the most each takes.
default_seconds=60 max_seconds=$((7 * 24 * 3600))
default_runs=5000000 max_runs=1000000000000
default_workers=1 max_workers=256

usage() {
    cat <<USAGE
usage: ./project fuzz [--seconds N] [--runs N] [--workers N] [-- -LIBFUZZER_FLAG=VALUE...]

Builds the fuzz target (preset "fuzz": clang 19, AddressSanitizer, UndefinedBehaviorSanitizer)
and fuzzes from the seeds in fuzz/corpus. The run stops after N seconds or N inputs, whichever
comes first. Inputs that find new paths collect in build/fuzz/corpus and are reused by the next
run; a failing input is saved in build/fuzz/artifacts/. With --workers N (more than 1), N
fuzzing processes share the corpus and only the time limit applies: the input limit is not
passed on to libFuzzer's fork mode. FUZZ_SECONDS, FUZZ_RUNS and FUZZ_WORKERS set the same limits;
one set to nothing is refused.

  --seconds N   default $default_seconds, at most $max_seconds (a week)
  --runs N      default $default_runs, at most $max_runs
  --workers N   default $default_workers, at most $max_workers
USAGE
}

# usage_error MESSAGE: stops with the message and a pointer to the usage.
usage_error() {
    echo "error: $1" >&2
    echo "       see ./project fuzz --help" >&2
    exit 2
}

# whole_number WHAT VALUE MAX: stops unless VALUE is a whole number from 1 to MAX.
whole_number() {
    if [[ ! $2 =~ ^[0-9]{1,18}$ ]] || (($2 < 1 || $2 > $3)); then
        usage_error "$1 takes a whole number from 1 to $3, not '$2'"
    fi
}

# Unset, each takes its default; set, even to nothing, it must hold a whole number.
seconds=${FUZZ_SECONDS-$default_seconds}
runs=${FUZZ_RUNS-$default_runs}
workers=${FUZZ_WORKERS-$default_workers}
whole_number FUZZ_SECONDS "$seconds" "$max_seconds"
whole_number FUZZ_RUNS "$runs" "$max_runs"
whole_number FUZZ_WORKERS "$workers" "$max_workers"
while (($#)); do
    case $1 in
        --seconds | --runs | --workers)
            (($# >= 2)) || usage_error "$1 needs a value"
            option=$1 value=$2
            shift 2
            ;;
        --seconds=* | --runs=* | --workers=*)
            option=${1%%=*} value=${1#*=}
            shift
            ;;
        --)
            shift
            break
            ;;
        -h | --help)
            usage
            exit 0
            ;;
        *) usage_error "unknown option '$1'" ;;
    esac
    case $option in
        --seconds) whole_number --seconds "$value" "$max_seconds" && seconds=$value ;;
        --runs) whole_number --runs "$value" "$max_runs" && runs=$value ;;
        --workers) whole_number --workers "$value" "$max_workers" && workers=$value ;;
    esac
done
for flag in "$@"; do
    [[ $flag =~ ^-[a-z_]+=.+$ ]] || usage_error "after --, libFuzzer takes flags of the form -name=value, not '$flag'"
done

ensure_packages_of fuzz

build=build/fuzz
fuzzer=$build/fuzz/list_scheduler_fuzzer
log=$build/fuzz.log
# Its output goes to build/fuzz.log; a failed step shows the log's end.
build_preset fuzz
mkdir -p "$build/corpus" "$build/artifacts"

# Readable stack traces in sanitizer reports.
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1

# The known-bad programs first (the fuzz rows of tests/self_checks.tsv), built with the fuzz
# target's flags: a build that lets their faults through could not find the target's either.
run_self_checks fuzz

options=(-max_total_time="$seconds" -artifact_prefix="$build/artifacts/" -print_final_stats=1)
if ((workers > 1)); then
    # Fork mode has no overall input limit; the time limit bounds it.
    options+=(-fork="$workers")
else
    options+=(-runs="$runs")
fi

# status_line ELAPSED: one line from libFuzzer's latest progress report in the log.
status_line() {
    local report
    report=$(grep -a -E '^#[0-9]+' "$log" | tail -n 1) || true
    [[ -n $report ]] || return 0
    awk -v elapsed="$1" '{
        inputs = $1; sub(/^#/, "", inputs); sub(/:$/, "", inputs)
        for (i = 2; i < NF; i++) {
            if ($i == "cov:") cov = $(i + 1)
            if ($i == "corp:") { corp = $(i + 1); sub(/\/.*/, "", corp) }
            if ($i == "exec/s:" || $i == "exec/s") speed = $(i + 1)
        }
        printf "  %4d s: %s inputs run, coverage %s, %s inputs in the corpus, %s inputs/s\n",
               elapsed, inputs, cov, corp, speed
    }' <<<"$report"
}

echo "Fuzzing for at most $seconds s with $workers worker(s); seeds: fuzz/corpus; libFuzzer's log: $log"
"$fuzzer" "${options[@]}" "$@" "$build/corpus" fuzz/corpus </dev/null >"$log" 2>&1 &
pid=$!
interrupted=0
trap 'interrupted=1; kill -TERM "$pid" 2>/dev/null || true' INT TERM

started=$SECONDS
next_status=10
unknown_flag=0
# The shell's own note of a fuzzer killed by a signal ("Aborted") would only repeat the verdict:
# the loop and the wait keep standard error to themselves.
while kill -0 "$pid" 2>/dev/null; do
    # Ctrl-C stops this sleep too; the trap above then ends the fuzzer, and the loop waits for it.
    sleep 1 || true
    if grep -q -a 'WARNING: unrecognized flag' "$log"; then
        unknown_flag=1
        kill "$pid" 2>/dev/null || true
        break
    fi
    elapsed=$((SECONDS - started))
    if ((elapsed >= next_status)) && kill -0 "$pid" 2>/dev/null; then
        status_line "$elapsed"
        next_status=$((next_status + 10))
    fi
done 2>/dev/null
status=0
wait "$pid" 2>/dev/null || status=$?
trap - INT TERM
elapsed=$((SECONDS - started))
if ((unknown_flag)); then
    grep -a 'WARNING: unrecognized flag' "$log" >&2
    usage_error "libFuzzer does not know a flag given after --"
fi

# What libFuzzer reports when it saves an input: "Test unit written to <path>".
saved=$(sed -n 's/^.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
if [[ -n $saved && -f $saved ]]; then
    # The first line that names the fault: the model's, or a sanitizer's.
    cause=$(grep -a -m 1 -E 'model mismatch:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log" ||
        echo "see the log")
    echo "What went wrong: ${cause#"${cause%%[![:space:]]*}"}" >&2
    echo "Replay it with: $fuzzer $saved" >&2
    echo "libFuzzer's full log: $log" >&2
    echo "FAILED: the fuzzer found a failing input after $elapsed s and saved it as $saved" >&2
    exit 1
fi
if ((interrupted)); then
    echo "The fuzz run was interrupted after $elapsed s; libFuzzer's log: $log" >&2
    exit 130
fi
if ((status != 0)); then
    tail -n 5 "$log" >&2
    how="status $status"
    ((status > 128)) && how+=" (signal $((status - 128)))"
    echo "FAILED: libFuzzer stopped with $how after $elapsed s and saved no input; its log: $log" >&2
    exit 1
fi
# The final count of inputs; fork mode prints none, and its last progress report stands in.
inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
[[ -n $inputs ]] || inputs=$(grep -a -o -E '^#[0-9]+' "$log" | tail -n 1 | tr -d '#') || true
echo "The fuzz run passed: ${inputs:-its} inputs in $elapsed s, no failing input."
