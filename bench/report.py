#!/usr/bin/env python3
"""Turns the benchmark programs' JSON output into the plot's data and the ratio table.

usage: report.py OUT_DIR RESULT.json... [--markdown FILE]

Writes OUT_DIR/<operation>.tsv (n, then nanoseconds per element for each implementation)
for plot.gp and OUT_DIR/ratios.md, and prints the table. With --markdown, also replaces the
part of FILE between the "ratios:begin" and "ratios:end" comment lines with the table.
"""
import json
import math
import platform
import sys
from pathlib import Path

OPERATIONS = ["build", "size", "last", "find", "walk"]
WALKS = ["size", "last", "find", "walk"]
# Fixed order, so that every panel of the plot gives an implementation the same colour.
IMPLEMENTATIONS = ["list_plain", "list_tracked", "list_plain_lto", "gslist", "forward_list", "raw_chase"]
GOAL_N = 1000
GOAL_VS_RAW = 1.10
# Run-to-run spread of the medians on a shared machine: "no slower" allows this much.
NOISE = 0.03


def load(paths):
    """Returns ({(operation, implementation, n): ns per element}, context of the first file,
    number of repetitions)."""
    times, context, repetitions = {}, None, 1
    for path in paths:
        data = json.loads(Path(path).read_text())
        context = context or data["context"]
        aggregated = any(b.get("run_type") == "aggregate" for b in data["benchmarks"])
        for b in data["benchmarks"]:
            # With repetitions, take the median of each benchmark; otherwise its one run.
            if aggregated and b.get("aggregate_name") != "median":
                continue
            repetitions = max(repetitions, b.get("repetitions", 1))
            operation, implementation, n = b["run_name"].split("/")
            times[(operation, implementation, int(n))] = b["per_element"] * 1e9
    return times, context, repetitions


def cpu_model():
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def write_plot_data(times, out_dir):
    lengths = sorted({n for (_, _, n) in times})
    for operation in OPERATIONS:
        rows = ["n\t" + "\t".join(IMPLEMENTATIONS)]
        for n in lengths:
            cells = [times.get((operation, impl, n), math.nan) for impl in IMPLEMENTATIONS]
            rows.append(f"{n}\t" + "\t".join(f"{c:.4g}" for c in cells))
        (out_dir / f"{operation}.tsv").write_text("\n".join(rows) + "\n")


def ratio(a, b):
    return a / b if a is not None and b is not None else None


def cell(value, digits=2):
    return "–" if value is None else f"{value:.{digits}f}"


def table(times, context, repetitions):
    def t(operation, impl):
        return times.get((operation, impl, GOAL_N))

    lines = [
        f"Measured {context['date'][:10]} on {cpu_model()} ({context['num_cpus']} CPUs, "
        f"{context['mhz_per_cpu']} MHz), Linux, gcc -O2; "
        + (f"median of {repetitions} interleaved repetitions of each benchmark"
           if repetitions > 1 else "a single short run (a smoke test, not a measurement)")
        + f"; n = {GOAL_N}.",
        "",
        "| operation | list, ns/element | raw chase | GSList | forward_list "
        "| list ÷ raw | list ÷ GSList | goal met | tracked ÷ plain | list with LTO ÷ raw |",
        "|---|---|---|---|---|---|---|---|---|---|",
    ]
    for operation in OPERATIONS:
        plain, raw, gslist = t(operation, "list_plain"), t(operation, "raw_chase"), t(operation, "gslist")
        vs_raw, vs_gslist = ratio(plain, raw), ratio(plain, gslist)
        if operation in WALKS and vs_raw is not None and vs_gslist is not None:
            if vs_raw > GOAL_VS_RAW or vs_gslist > 1.0 + NOISE:
                met = "no"
            else:
                met = "yes" if vs_gslist <= 1.0 else "yes, within noise"
        else:
            met = "–"
        lines.append(
            f"| {operation} | {cell(plain)} | {cell(raw)} | {cell(gslist)} | {cell(t(operation, 'forward_list'))} "
            f"| {cell(vs_raw)} | {cell(vs_gslist)} | {met} "
            f"| {cell(ratio(t(operation, 'list_tracked'), plain))} "
            f"| {cell(ratio(t(operation, 'list_plain_lto'), raw))} |")
    # Building a list of 10 acquires and releases 12 blocks (record, head, 10 nodes) and walks
    # little, so the difference between the two forms there is the tracking's price per block.
    plain10, tracked10 = times.get(("build", "list_plain", 10)), times.get(("build", "list_tracked", 10))
    if plain10 is not None and tracked10 is not None:
        lines += ["", f"Tracked allocation costs about {(tracked10 - plain10) * 10 / 12:.0f} ns more per block "
                      "than plain malloc (building and destroying a list of 10: 12 blocks)."]
    return "\n".join(lines) + "\n"


def replace_marked(path, text):
    source = Path(path).read_text().splitlines(keepends=True)
    begin = next(i for i, line in enumerate(source) if "ratios:begin" in line)
    end = next(i for i, line in enumerate(source) if "ratios:end" in line)
    Path(path).write_text("".join(source[: begin + 1]) + text + "".join(source[end:]))


def main(argv):
    markdown = None
    if "--markdown" in argv:
        i = argv.index("--markdown")
        markdown = argv[i + 1]
        del argv[i : i + 2]
    if len(argv) < 2:
        sys.exit(__doc__)
    out_dir, paths = Path(argv[0]), argv[1:]
    times, context, repetitions = load(paths)
    write_plot_data(times, out_dir)
    text = table(times, context, repetitions)
    (out_dir / "ratios.md").write_text(text)
    print(text)
    if markdown:
        replace_marked(markdown, text)


if __name__ == "__main__":
    main(sys.argv[1:])
