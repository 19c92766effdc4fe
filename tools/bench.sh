# about: benchmark the list against GSList, std::forward_list and a raw pointer chase, and plot it (--quick: smoke run)
# Options and settings: see usage below and docs/benchmark.md.
set -euo pipefail
source tools/lib/common.sh

usage() {
    echo "usage: ./project bench [--quick]"
    echo "  (no option)  full run: writes docs/benchmark.png and the figures of docs/benchmark.md"
    echo "  --quick      smoke run for CI, output in build/bench/quick/ only"
    echo "environment: BENCH_CPU=N (CPU to pin to), JOBS=N (parallel build jobs)"
}

quick=0
if (($# > 1)); then
    echo "error: ./project bench takes at most one option, got $#: $*" >&2
    usage >&2
    exit 2
fi
case "${1-}" in
    --quick) quick=1 ;;
    -h | --help) usage; exit 0 ;;
    "") (($# == 0)) || { echo "error: empty option" >&2; usage >&2; exit 2; } ;;
    *) echo "error: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac

check_jobs

ensure_packages_of bench

# The CPUs this shell may run on, as a sorted list of numbers.
read -r -a allowed < <(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')
allowed_text=$(python3 -c '
import os, itertools
cpus = sorted(os.sched_getaffinity(0))
runs = [[c for _, c in g] for _, g in itertools.groupby(enumerate(cpus), lambda p: p[1] - p[0])]
print(" ".join(str(r[0]) if len(r) == 1 else f"{r[0]}-{r[-1]}" for r in runs))')
if [[ -n ${BENCH_CPU+set} ]]; then
    if [[ ! ${BENCH_CPU} =~ ^[0-9]+$ ]]; then
        echo "error: BENCH_CPU must be a CPU number, not '${BENCH_CPU}'" >&2
        exit 2
    fi
    cpu=$((10#$BENCH_CPU))
    if [[ " ${allowed[*]} " != *" $cpu "* ]]; then
        echo "error: BENCH_CPU=$BENCH_CPU is not a CPU this shell may use (allowed: $allowed_text)" >&2
        exit 2
    fi
else
    cpu=${allowed[${#allowed[@]} - 1]}
fi

# Holds build/bench's lock until the command ends: the runs below write there too.
build_preset bench

bin=build/bench/bench/list_bench
# The plain and tracked forms' list functions are local to their objects, and link-time
# optimisation inlines the LTO form's or makes them local to the program; a global list function
# left in the program means that the LTO form was not optimised at the link.
if nm --defined-only "$bin" | grep -q -E ' T (linked_list|list_node)_'; then
    echo "error: $bin: the LTO form of the list was not link-time optimised (global list functions)" >&2
    exit 1
fi
if ((quick)); then
    out=build/bench/quick
    options=(--benchmark_min_time=0.0001)
else
    out=build/bench/results
    # Each benchmark five times, in random order across all of them, so that a slow spell of
    # this machine spreads over every implementation instead of hitting one.
    options=(--benchmark_min_time=0.1 --benchmark_repetitions=5
             --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true)
fi
mkdir -p "$out"

pin=()
where="unpinned"
if taskset -c "$cpu" true 2>/dev/null; then
    pin=(taskset -c "$cpu")
    where="pinned to CPU $cpu (this shell may use $allowed_text)"
else
    echo "note: cannot pin to CPU $cpu here (taskset failed); the benchmark runs unpinned" >&2
fi
json=$out/list_bench.json
table=$out/list_bench.txt
# Google Benchmark's own table and notes (Debian builds it without NDEBUG, so it warns that the
# library was built as DEBUG: that concerns its checks around each timed loop, not the loops).
echo "Running list_bench $where; its output: $table ..."
if ! "${pin[@]}" "$bin" "${options[@]}" --benchmark_out="$json" --benchmark_out_format=json \
    --benchmark_context="cpus_before_pinning=$allowed_text" </dev/null >"$table" 2>&1; then
    show_log_end "$table"
    echo "FAILED: list_bench stopped with an error; its output: $table" >&2
    exit 1
fi

if ((quick)); then
    python3 bench/report.py --out "$out" --json "$json" --quick
    plot=$out/benchmark.png
else
    python3 bench/report.py --out "$out" --json "$json" --docs docs/benchmark.md
    plot=docs/benchmark.png
fi
gnuplot -e "data='$out'; output='$plot'" bench/plot.gp
echo "JSON results: $json; report: $out/report.md; plot: $plot"
if ((quick)); then
    echo "The benchmark's smoke run passed: every benchmark ran once (it measures nothing)."
else
    echo "The benchmark ran; its figures and findings are in docs/benchmark.md."
fi
