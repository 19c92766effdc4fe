#!/usr/bin/env python3
"""Turns list_bench's JSON output into the plot's data, the tables and the findings.

usage: report.py --out DIR --json FILE [--quick] [--docs FILE]

Writes DIR/<operation>.tsv and DIR/memory.tsv for plot.gp, and the report in DIR/report.md.
--docs puts the report in that page as well, between its "ratios:begin" and "ratios:end"
comment lines. With --quick (a smoke run, which measures nothing) the report holds the figures
only: no ratios and no findings.

Every figure is the CPU time per element (per element appended, for build), in nanoseconds:
the median of the repetitions, with their minimum and maximum beside it. Every ratio divides
figures of the same run, the one JSON file.
"""
import argparse
import json
import math
import statistics
import sys
from pathlib import Path

OPERATIONS = ["build", "size", "last", "find", "walk"]
N = 1000  # the tables' length

# Every implementation, in the order of the plot's columns (plot.gp relies on it).
IMPLEMENTATIONS = [
    ("list_plain", "list, plain malloc"),
    ("list_tracked", "list, tracked allocation (as tested)"),
    ("list_lto", "list, plain malloc, link-time optimised"),
    ("gslist", "GSList (build: g_slist_append)"),
    ("gslist_prepend_reverse", "GSList, g_slist_prepend + g_slist_reverse"),
    ("forward_list", "std::forward_list, kept tail iterator"),
    ("forward_list_tracking_new", "std::forward_list, framework's leak-tracking new"),
    ("forward_list_malloc", "std::forward_list, allocator calling malloc directly"),
    ("raw_chase", "raw pointer chase over the list's nodes"),
    ("two_empty_calls", "two empty out-of-line calls per element"),
]
NAMES = dict(IMPLEMENTATIONS)
# Benchmark names that stand for another implementation's column.
ALIASES = {("build", "gslist_append"): "gslist"}
# The implementations whose memory is measured, and the benchmark that carries it.
MEMORY = ["list_plain", "list_tracked", "list_lto", "gslist", "forward_list", "forward_list_tracking_new"]


class Figure:
    """The repetitions of one benchmark, in ns per element."""

    def __init__(self, values):
        self.values = sorted(values)
        self.median = statistics.median(self.values)
        self.low, self.high = self.values[0], self.values[-1]

    def text(self, digits):
        if len(self.values) == 1:
            return fmt(self.median, digits)
        return f"{fmt(self.median, digits)} ({fmt(self.low, digits)}–{fmt(self.high, digits)})"


class Ratio:
    """a ÷ b, with the widest range the repetitions allow."""

    def __init__(self, a, b):
        self.value = a.median / b.median
        self.low, self.high = a.low / b.high, a.high / b.low

    def text(self):
        return f"{self.value:.2f} ({self.low:.2f}–{self.high:.2f})"

    def level(self):
        return self.low <= 1.0 <= self.high

    def words(self, other):
        """How the first stands against `other`, in words."""
        if self.level():
            return f"level with {other} (×{self.value:.2f})"
        return f"{self.value:.2f}× the time of {other}"


def fmt(value, digits):
    if value >= 100:
        return f"{value:.0f}"
    return f"{value:.{digits}f}"


def load(path):
    """Returns ({(operation, implementation, n): Figure}, {(implementation, n): bytes}, context)."""
    data = json.loads(Path(path).read_text())
    samples, memory = {}, {}
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue  # the library's aggregates: the report makes its own
        operation, implementation, n = b["run_name"].split("/")
        implementation = ALIASES.get((operation, implementation), implementation)
        n = int(n)
        samples.setdefault((operation, implementation, n), []).append(
            b["cpu_time"] * scale[b["time_unit"]] / n)
        if "bytes_per_element" in b and operation == "build":
            memory[(implementation, n)] = b["bytes_per_element"]
    figures = {key: Figure(values) for key, values in samples.items()}
    return figures, memory, data["context"]


# Which operations each implementation has a benchmark of.
EXPECTED = {
    "list_plain": OPERATIONS, "list_tracked": OPERATIONS, "list_lto": OPERATIONS,
    "gslist": OPERATIONS, "gslist_prepend_reverse": ["build"],
    "forward_list": OPERATIONS, "forward_list_tracking_new": ["build"], "forward_list_malloc": ["build"],
    "raw_chase": ["size", "last", "find", "walk"], "two_empty_calls": ["walk"],
}


def check_setup(figures, memory):
    """Stops when the run does not hold what the tables need, or when its memory figures show
    that the framework's leak tracking was on for the wrong code."""
    lengths = sorted({n for (_, _, n) in figures})
    missing = [f"{op}/{impl}/{n}" for impl, ops in EXPECTED.items() for op in ops for n in lengths
               if (op, impl, n) not in figures]
    if missing:
        sys.exit("report.py: the run lacks benchmarks: " + ", ".join(missing))
    for impl in MEMORY:
        for n in lengths:
            value = memory.get((impl, n))
            if value is None or math.isnan(value) or value <= 0:
                sys.exit(f"report.py: no memory figure for {impl} at n = {n}")
    for n in lengths:
        if memory[("list_tracked", n)] <= memory[("list_plain", n)]:
            sys.exit(f"report.py: the tracked list takes no more memory than the plain one at n = {n}: "
                     "its blocks were not tracked")
        if memory[("forward_list", n)] >= memory[("forward_list_tracking_new", n)]:
            sys.exit(f"report.py: std::forward_list takes as much memory as with the framework's tracking on "
                     f"at n = {n}: the peers' blocks were tracked")


def cpu_model():
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "an unknown CPU"


def write_plot_data(figures, memory, out_dir):
    lengths = sorted({n for (_, _, n) in figures})
    for operation in OPERATIONS:
        header = ["n"] + [f"{impl}_{part}" for impl, _ in IMPLEMENTATIONS for part in ("median", "min", "max")]
        rows = ["\t".join(header)]
        for n in lengths:
            cells = [str(n)]
            for impl, _ in IMPLEMENTATIONS:
                f = figures.get((operation, impl, n))
                cells += ["nan"] * 3 if f is None else [f"{f.median:.5g}", f"{f.low:.5g}", f"{f.high:.5g}"]
            rows.append("\t".join(cells))
        (out_dir / f"{operation}.tsv").write_text("\n".join(rows) + "\n")
    rows = ["\t".join(["n"] + MEMORY)]
    for n in lengths:
        cells = [memory.get((impl, n), math.nan) for impl in MEMORY]
        rows.append(f"{n}\t" + "\t".join("nan" if math.isnan(c) else f"{c:.4g}" for c in cells))
    (out_dir / "memory.tsv").write_text("\n".join(rows) + "\n")


def context_text(context, repetitions):
    cpus = context.get("cpus_allowed", "unknown")
    before = context.get("cpus_before_pinning")
    pinned = f"pinned to CPU {cpus}" if before and before != cpus else f"allowed CPUs {cpus}"
    if before and before != cpus:
        pinned += f" (it could have used {before})"
    kind = (f"each benchmark repeated {repetitions} times, the repetitions of all benchmarks interleaved "
            "in random order" if repetitions > 1 else "each benchmark run once, very briefly: a smoke run, "
            "which measures nothing")
    return (
        f"Measured {context['date'][:16].replace('T', ' ')} UTC on {cpu_model()} "
        f"({context['num_cpus']} CPUs in the machine, {context['mhz_per_cpu']} MHz), {pinned}; "
        f"one run of one program, {kind}. Built with {context.get('c_compiler', '?')} "
        f"(C: `{context.get('c_flags', '?')}`; C++ {context.get('cxx_compiler', '?')}: "
        f"`{context.get('cxx_flags', '?')}`; the LTO form adds `{context.get('lto_flags', '?')}`), "
        f"GLib {context.get('glib_version', '?')}, Google Benchmark built as {context.get('library_build_type', '?')}. "
        f"The C++ peers' operator new: {context.get('operator_new', '?')}.")


def figures_table(figures, memory, repetitions):
    spread = " (min–max of the repetitions)" if repetitions > 1 else ""
    lines = [
        f"CPU time per element at n = {N}, ns: median{spread}; memory: heap bytes per element.",
        "",
        "| implementation | build | size | last | find | walk | memory |",
        "|---|---|---|---|---|---|---|",
    ]
    for impl, name in IMPLEMENTATIONS:
        cells = []
        for operation in OPERATIONS:
            f = figures.get((operation, impl, N))
            cells.append("–" if f is None else f.text(2))
        bytes_ = memory.get((impl, N))
        cells.append("–" if bytes_ is None or math.isnan(bytes_) else f"{bytes_:.1f}")
        if any(c != "–" for c in cells):
            lines.append(f"| {name} | " + " | ".join(cells) + " |")
    return lines


def ratio(figures, operation, a, b, n=N):
    fa, fb = figures.get((operation, a, n)), figures.get((operation, b, n))
    return None if fa is None or fb is None else Ratio(fa, fb)


def ratios_table(figures):
    columns = [("list ÷ raw chase", "list_plain", "raw_chase"), ("list ÷ GSList", "list_plain", "gslist"),
               ("list ÷ forward_list", "list_plain", "forward_list"),
               ("tracked ÷ plain", "list_tracked", "list_plain"), ("LTO ÷ plain", "list_lto", "list_plain"),
               ("LTO ÷ raw chase", "list_lto", "raw_chase")]
    lines = [
        f"Ratios at n = {N}, each of two figures of this run (in brackets: the widest range their "
        "repetitions allow, lowest ÷ highest to highest ÷ lowest).",
        "",
        "| operation | " + " | ".join(c[0] for c in columns) + " |",
        "|---|" + "---|" * len(columns),
    ]
    for operation in OPERATIONS:
        cells = []
        for _, a, b in columns:
            r = ratio(figures, operation, a, b)
            cells.append("–" if r is None else r.text())
        if operation == "build":
            r = ratio(figures, "build", "list_plain", "gslist_prepend_reverse")
            if r is not None:
                cells[1] += f"; prepend + reverse: {r.text()}"
        lines.append(f"| {operation} | " + " | ".join(cells) + " |")
    return lines


def findings(figures, memory):
    """What the run says, in words; every figure in it comes from the run."""

    def t(operation, impl, n=N):
        f = figures.get((operation, impl, n))
        return "?" if f is None else fmt(f.median, 2)

    def words(operation, a, b, other, n=N):
        r = ratio(figures, operation, a, b, n)
        return "not measured" if r is None else r.words(other)

    def mem(impl):
        value = memory.get((impl, N))
        return "?" if value is None or math.isnan(value) else f"{value:.1f}"

    def calls_words():
        r = ratio(figures, "walk", "list_plain", "two_empty_calls")
        if r is None:
            return "the two empty calls were not measured"
        cost = f"two empty out-of-line calls per element with no list behind them {t('walk', 'two_empty_calls')} ns"
        if r.level() or r.value < 1.0:
            return (f"{cost}: the walk costs no more than its two calls (×{r.value:.2f}), so the calls, not the "
                    "nodes, are its floor")
        return f"{cost}: the calls are {1 / r.value:.0%} of the walk"

    lengths = sorted({n for (_, _, n) in figures})
    small, large = lengths[0], lengths[-1]
    lines = [
        "“Level with” means that the ratio's range over the repetitions takes in 1.",
        "",
        f"- **Against its peers** (n = {N}, CPU time per element): "
        + "; ".join(f"{op}: {words(op, 'list_plain', 'raw_chase', 'the raw chase')}, "
                    f"{words(op, 'list_plain', 'gslist', 'GSList')}, "
                    f"{words(op, 'list_plain', 'forward_list', 'std::forward_list')}"
                    for op in ["size", "last", "find", "walk"]) + ".",
        f"- **Appending walks from the head**, because the list keeps no tail pointer and no count: "
        f"building a list costs {t('build', 'list_plain', small)} ns per element appended at n = {small} "
        f"and {t('build', 'list_plain', large)} ns at n = {large}. At n = {N} that is "
        f"{words('build', 'list_plain', 'gslist', 'GSList built the same way (g_slist_append)')}, "
        f"{words('build', 'list_plain', 'gslist_prepend_reverse', 'GSList built as its users build it (prepend, then reverse once)')} "
        f"and {words('build', 'list_plain', 'forward_list', 'std::forward_list appending after a kept tail iterator')}.",
        f"- **Each step of a walk is two out-of-line calls** (`linked_list_has_next`, `linked_list_next`): "
        f"the walk costs {t('walk', 'list_plain')} ns per element and the raw chase over the same nodes "
        f"{t('walk', 'raw_chase')} ns; {calls_words()}.",
        f"- **What a user can do: link-time optimisation.** Built with LTO, so that the compiler can inline "
        f"the list's functions into the caller, the walk costs {t('walk', 'list_lto')} ns per element "
        f"({words('walk', 'list_lto', 'raw_chase', 'the raw chase')}). Size, last and find run inside the list's "
        f"own unit, where the compiler sees the iterator's functions already; appending walks with or without LTO.",
        f"- **Memory**: {mem('list_plain')} bytes per element for the list (a 16-byte node in a malloc chunk, "
        f"the list's record and head shared out), {mem('list_tracked')} with tracked allocation, "
        f"{mem('gslist')} for GSList (GLib's slices), {mem('forward_list')} for std::forward_list.",
        f"- **Tracked allocation**, as the test programs build the list: build "
        f"{words('build', 'list_tracked', 'list_plain', 'the plain list')}, walk "
        f"{words('walk', 'list_tracked', 'list_plain', 'the plain list')}. The framework linked into this program "
        f"replaces operator new; with its leak tracking left on, std::forward_list's build would cost "
        f"{t('build', 'forward_list_tracking_new')} ns per element instead of {t('build', 'forward_list')} "
        f"and {mem('forward_list_tracking_new')} bytes per element: the program keeps it off for the peers. "
        f"With the tracking off, the framework's operator new makes std::forward_list's build "
        f"{words('build', 'forward_list', 'forward_list_malloc', 'the same build with an allocator that calls malloc directly')}.",
    ]
    return lines


def replace_marked(path, text):
    source = Path(path).read_text().splitlines(keepends=True)
    try:
        begin = next(i for i, line in enumerate(source) if "ratios:begin" in line)
        end = next(i for i, line in enumerate(source) if "ratios:end" in line)
    except StopIteration:
        sys.exit(f"report.py: {path} has no ratios:begin/ratios:end lines to write between")
    Path(path).write_text("".join(source[: begin + 1]) + text + "".join(source[end:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--json", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--docs")
    args = parser.parse_args()

    figures, memory, context = load(args.json)
    if not figures:
        sys.exit(f"report.py: no benchmark results in {args.json}")
    check_setup(figures, memory)
    repetitions = max(len(f.values) for f in figures.values())
    if args.quick and args.docs:
        sys.exit("report.py: a smoke run (--quick) writes no page")
    if args.quick and repetitions > 1:
        sys.exit("report.py: --quick is for a run of single repetitions")
    if not args.quick and repetitions < 3:
        sys.exit(f"report.py: {args.json} holds {repetitions} repetition(s) of each benchmark; "
                 "a measurement needs at least 3 (or give --quick)")
    write_plot_data(figures, memory, args.out)

    context_line = context_text(context, repetitions)
    table = figures_table(figures, memory, repetitions)
    if args.quick:
        report = [context_line, "", *table, "", "(A smoke run: no ratios and no findings.)"]
    else:
        ratios, found = ratios_table(figures), findings(figures, memory)
        report = [context_line, "", *table, "", *ratios, "", *found]
        if args.docs:
            replace_marked(args.docs, "\n".join(report) + "\n")
    text = "\n".join(report) + "\n"
    (args.out / "report.md").write_text(text)


if __name__ == "__main__":
    main()
