# about: build the libFuzzer target and fuzz the list and the scheduler (60 s; --seconds N for longer)
set -euo pipefail
source tools/common.sh

usage() {
    cat <<'USAGE'
usage: ./project fuzz [--seconds N] [--runs N] [--workers N] [-- LIBFUZZER_OPTION...]

Builds the fuzz target (preset "fuzz": clang 14, AddressSanitizer, UndefinedBehaviorSanitizer)
and fuzzes from the seeds in fuzz/corpus. The run stops after N seconds (default 60) or N inputs
(default 5000000), whichever comes first. Inputs that find new paths collect in build/fuzz/corpus
and are reused by the next run; a failing input is saved in build/fuzz/artifacts/. With
--workers N (default 1), N fuzzing processes share the corpus.
USAGE
}

seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-5000000}
workers=${FUZZ_WORKERS:-1}
while (($#)); do
    case $1 in
        --seconds) seconds=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --workers) workers=$2; shift 2 ;;
        --) shift; break ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done

ensure_packages "${BASE_PACKAGES[@]}" clang-14 libclang-rt-14-dev llvm-14
build_preset fuzz

build=build/fuzz
fuzzer=$build/fuzz/list_scheduler_fuzzer
mkdir -p "$build/corpus" "$build/artifacts"
# Readable stack traces in sanitizer reports.
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1

options=(-max_total_time="$seconds" -artifact_prefix="$build/artifacts/" -print_final_stats=1)
if ((workers > 1)); then
    # Fork mode has no overall input limit; the time limit bounds it.
    options+=(-fork="$workers")
else
    options+=(-runs="$runs")
fi

echo "Fuzzing for at most $seconds s with $workers worker(s); seeds: fuzz/corpus"
if ! "$fuzzer" "${options[@]}" "$@" "$build/corpus" fuzz/corpus; then
    echo "The fuzzer found a failing input:" >&2
    ls -1 "$build/artifacts" >&2
    echo "Replay one with: $fuzzer $build/artifacts/<file>" >&2
    exit 1
fi
echo "The fuzz run passed."
