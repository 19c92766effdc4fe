#!/usr/bin/env python3
"""Checks that every excerpt of program output in README.md and docs/*.md is what its command
prints today.

An excerpt is a fenced block right after a marker line naming the command that prints it:

    <!-- output of: ./project run -->
    ```
    ...
    TEST(linked_list, auto_releases_memory_with_function_pointer) - 0 ms
    ...
    Every program's outcome is the expected one.
    ```

An excerpt is the command's whole output, from its first line to its last, unless a line "..."
says that lines are left out there. "..." stands for any number of lines (none included): an
excerpt that begins with it may start anywhere in the output, one that ends with it may stop
anywhere, and the runs of lines between them must appear in the output one after the other, in
the excerpt's order. Empty lines at the start and end of the output and of the excerpt are not
compared. Lines starting with "$ " show the command being typed and are not compared. What
changes from run to run is compared loosely: timings ("0 ms", "0.01 sec"), tick counts, ctest's
test numbers and dot leaders, and the checkout's own path (shown relative to the checkout). So are
the figures of a coverage table's rows (gcovr's "File Lines Exec Cover Missing"), which move with
every line added to a unit: in a row, a count matches any count, a percentage any percentage, and
a list of missing lines any list or none; the file each row names, the order of the rows, the
header and the rules are compared as they are.

Each command runs once, from the checkout's root, with no standard input, through bash; a
command that fails fails every excerpt of it. The check fails too when it finds no excerpt at
all, so that losing the markers cannot pass for a clean check.

usage: check_excerpts.py [FILE.md...]    (default: README.md and docs/*.md)
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
MARKER = re.compile(r"^<!-- output of: (.+?) -->\s*$")
ELISION = "..."

VOLATILE = [
    (re.compile(r"\b\d+ ms\b"), "<n> ms"),
    (re.compile(r"\b\d+\.\d+ sec\b"), "<n> sec"),
    (re.compile(r"(Event at: |Event Notification: )-?\d+"), r"\1<tick>"),
    (re.compile(r"Test +#\d+:"), "Test #<n>:"),
    (re.compile(r" \.{2,} *| {2,}"), " "),
    # A coverage row, its spaces already collapsed: "common_c/linked_list.c 68 65 95% 73-74,115".
    (re.compile(r"^(\S+) \d+ \d+ \d+(?:\.\d+)?%(?: [\d,-]+)?$"), r"\1 <lines> <executed> <percent>% <missing>"),
]


def normalised(line):
    line = line.replace(str(ROOT) + "/", "").rstrip()
    for pattern, replacement in VOLATILE:
        line = pattern.sub(replacement, line)
    return line


def excerpts(path):
    """(line number, command, excerpt lines) of every marked excerpt in one Markdown file."""
    lines = path.read_text().splitlines()
    found = []
    for i, line in enumerate(lines):
        marker = MARKER.match(line)
        if not marker:
            continue
        if i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
            sys.exit(f"{shown(path)}:{i + 1}: an output marker must be followed by a fenced block")
        end = next((j for j in range(i + 2, len(lines)) if lines[j].startswith("```")), None)
        if end is None:
            sys.exit(f"{shown(path)}:{i + 2}: the fenced block is not closed")
        body = [l for l in lines[i + 2:end] if not l.startswith("$ ")]
        found.append((i + 1, marker.group(1), body))
    return found


def runs(body):
    """The excerpt split at its elision lines into runs of consecutive lines. The first run is
    empty when the excerpt begins with an elision, the last when it ends with one."""
    groups, current = [], []
    for line in body:
        if line.strip() == ELISION:
            groups.append(current)
            current = []
        else:
            current.append(normalised(line))
    groups.append(current)
    return groups


def strip_blank_ends(lines):
    """The lines without the empty lines at their start and end, which a reader cannot see."""
    start, end = 0, len(lines)
    while start < end and not lines[start].strip():
        start += 1
    while end > start and not lines[end - 1].strip():
        end -= 1
    return lines[start:end]


def first_mismatch(body, output):
    """None when the excerpt matches `output`: its first run at the output's start, its last at
    the output's end, every run in order; else the first run that does not match."""
    out = strip_blank_ends([normalised(line) for line in output.splitlines()])
    groups = runs(strip_blank_ends(body))
    if len(groups) == 1:  # no elision: the whole output
        return None if out == groups[0] else groups[0]
    first, *middle, last = groups
    if out[:len(first)] != first:
        return first
    position = len(first)
    for run in middle:
        if not run:
            continue
        for start in range(position, len(out) - len(run) + 1):
            if out[start:start + len(run)] == run:
                position = start + len(run)
                break
        else:
            return run
    if len(out) - len(last) < position or (last and out[len(out) - len(last):] != last):
        return last
    return None


def shown(path):
    """The file's path as the reader knows it: relative to the checkout where it lies inside."""
    return path.relative_to(ROOT) if path.is_relative_to(ROOT) else path


def main(arguments):
    files = [pathlib.Path(a).resolve() for a in arguments] or [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
    for path in files:
        if not path.is_file():
            sys.exit(f"error: no such file: {path}")
    outputs, statuses, failed, checked = {}, {}, 0, 0
    for path in files:
        for line_number, command, body in excerpts(path):
            if command not in outputs:
                print(f"running: {command}", flush=True)
                done = subprocess.run(["bash", "-c", command], cwd=ROOT, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                outputs[command] = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
                statuses[command] = done.returncode
            checked += 1
            where = f"{shown(path)}:{line_number}"
            if statuses[command] != 0:
                failed += 1
                print(f"FAILED {where}: `{command}` failed (exit status {statuses[command]}); its output ends:")
                print("\n".join("    " + line for line in outputs[command].splitlines()[-15:]))
                continue
            mismatch = first_mismatch(body, outputs[command])
            if mismatch is not None:
                failed += 1
                print(f"FAILED {where}: this part of the excerpt is not in the output of `{command}`:")
                print("\n".join("    " + line for line in mismatch))
    if checked == 0:
        print("FAILED: no marked excerpt found in " + ", ".join(str(shown(p)) for p in files))
        return 1
    if failed:
        print(f"{failed} of {checked} excerpts differ from what their commands print today")
        return 1
    print(f"every excerpt ({checked}) is what its command prints today")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
