# about: benchmark the list against GSList, std::forward_list and a raw pointer chase, and plot it (--quick: smoke run)
#
#   ./project bench          full run (a few minutes): results in build/bench/results/,
#                            plot docs/benchmark.png, ratio table into docs/benchmark.md and README.md
#   ./project bench --quick  builds and runs every benchmark once, very briefly, through the
#                            same report and plot, all in build/bench/quick/; touches nothing
#                            else (for CI: it keeps the benchmark from rotting, it measures nothing)
#
# BENCH_CPU=N pins the benchmark programs to CPU N (default: the last one) when taskset exists.
set -euo pipefail
source tools/common.sh

quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: ./project bench [--quick]" >&2; exit 2 ;;
esac

ensure_packages "${BASE_PACKAGES[@]}" libbenchmark-dev libglib2.0-dev gnuplot-nox
build_preset bench

programs=(list_bench list_bench_tracked list_bench_lto)
bin=build/bench/bench
if ((quick)); then
    out=build/bench/quick
    options=(--benchmark_min_time=0.0001)
else
    out=build/bench/results
    # Each benchmark five times, in random order across all of them, so that a slow spell of
    # this machine spreads over every implementation instead of hitting one.
    options=(--benchmark_min_time=0.1 --benchmark_repetitions=5
             --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
fi
mkdir -p "$out"

pin=()
if command -v taskset >/dev/null 2>&1; then
    pin=(taskset -c "${BENCH_CPU:-$(($(jobs) - 1))}")
fi

results=()
for program in "${programs[@]}"; do
    echo "== $program"
    "${pin[@]}" "$bin/$program" "${options[@]}" \
        --benchmark_out="$out/$program.json" --benchmark_out_format=json
    results+=("$out/$program.json")
done

if ((quick)); then
    python3 bench/report.py "$out" "${results[@]}"
    plot=$out/benchmark.png
else
    for page in docs/benchmark.md README.md; do
        python3 bench/report.py "$out" "${results[@]}" --markdown "$page"
    done
    plot=docs/benchmark.png
fi
gnuplot -e "data='$out'; output='$plot'" bench/plot.gp
echo "JSON results: ${results[*]}"
echo "plot: $plot"
