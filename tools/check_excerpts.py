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
command that fails fails every excerpt of it. An excerpt that differs is named by the line where
it stops matching, with what differs there and the lines of the output around that place. The check fails too when it finds no excerpt at
all, so that losing the markers cannot pass for a clean check.

usage: check_excerpts.py [FILE.md...]    (default: README.md and docs/*.md)
"""
import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
MARKER = re.compile(r"^<!-- output of: (.+?) -->\s*$")
ELISION = "..."

# The tick counts of the console texts (tests/console_texts.json): what comes before each
# "{ticks}" of a text, on its line.
TEXTS = json.loads((ROOT / "tests" / "console_texts.json").read_text(encoding="utf-8"))
BEFORE_TICKS = sorted({text.split("{ticks}")[0].split("\n")[-1] for text in TEXTS.values() if "{ticks}" in text})

VOLATILE = [
    (re.compile(r"\b\d+ ms\b"), "<n> ms"),
    (re.compile(r"\b\d+\.\d+ sec\b"), "<n> sec"),
    (re.compile("(" + "|".join(map(re.escape, BEFORE_TICKS)) + r")-?\d+"), r"\1<tick>"),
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
    """(line number, command, excerpt lines) of every marked excerpt in one Markdown file; each
    excerpt line is (its line number in the file, its text)."""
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
        body = [(j + 1, lines[j]) for j in range(i + 2, end) if not lines[j].startswith("$ ")]
        found.append((i + 1, marker.group(1), body))
    return found


def runs(body):
    """The excerpt split at its elision lines into runs of consecutive (line number, normalised
    text). The first run is empty when the excerpt begins with an elision, the last when it ends
    with one."""
    groups, current = [], []
    for number, line in body:
        if line.strip() == ELISION:
            groups.append(current)
            current = []
        else:
            current.append((number, normalised(line)))
    groups.append(current)
    return groups


def blank_ends(lines):
    """(start, end): the range of `lines` without the empty lines at their start and end, which a
    reader cannot see."""
    start, end = 0, len(lines)
    while start < end and not lines[start].strip():
        start += 1
    while end > start and not lines[end - 1].strip():
        end -= 1
    return start, end


class Difference:
    """Where an excerpt stops matching the output: the excerpt's line (its number in the file),
    what differs there, and the index of the output line it concerns."""

    def __init__(self, line, what, at):
        self.line, self.what, self.at = line, what, at


def first_difference(body, output):
    """None when the excerpt matches `output` (a list of lines): its first run at the output's
    start, its last at the output's end, every run in order; else the first Difference."""
    out = [normalised(line) for line in output]
    low, high = blank_ends(out)
    start, end = blank_ends([text for _, text in body])
    groups = runs(body[start:end])
    first, last = groups[0], groups[-1]

    def anchored(run, begin, why):
        """The Difference of a run that must lie at output index `begin`, or None."""
        for k, (number, text) in enumerate(run):
            if begin + k >= high:
                return Difference(number, f"{ends(high)} ({why})", high - 1)
            if out[begin + k] != text:
                return Difference(number, f"this line of the excerpt is not line {begin + k + 1} of the output ({why})", begin + k)
        return None

    if len(groups) == 1:  # no elision: the whole output
        why = 'the excerpt has no "...", so it is the whole output'
        found = anchored(first, low, why)
        if found is None and high - low > len(first):
            found = Difference(first[-1][0] if first else None, f"the excerpt ends here, but the output goes on after its line {low + len(first)} ({why})", low + len(first))
        return found
    found = anchored(first, low, 'an excerpt that does not begin with "..." begins where the output begins')
    if found:
        return found
    position = low + len(first)
    for run in groups[1:-1]:
        if not run:
            continue
        texts = [text for _, text in run]
        # The longest match of the run's first lines at or after `position`.
        best, best_start = 0, position
        for begin in range(position, high):
            length = 0
            while length < len(texts) and begin + length < high and out[begin + length] == texts[length]:
                length += 1
            if length == len(texts):
                position = begin + length
                break
            if length > best:
                best, best_start = length, begin
        else:
            number = run[best][0]
            if best == 0:
                after = f" after its line {position}" if position > low else ""
                return Difference(number, f"this line of the excerpt is not in the output{after}", min(position, high - 1))
            where = best_start + best
            matched = f"the excerpt's {'line before it is' if best == 1 else 'lines before it are'} {lines_of(best_start, where)} of the output"
            if where >= high:
                return Difference(number, f"{ends(high)} ({matched})", high - 1)
            return Difference(number, f"this line of the excerpt is not line {where + 1} of the output ({matched})", where)
    if last:
        why = 'an excerpt that does not end with "..." ends where the output ends'
        # Where the last lines must begin; not before the lines the earlier runs matched.
        return anchored(last, max(high - len(last), position), why)
    return None


def ends(high):
    """That the output ends before an excerpt's line, `high` being the index past its last line
    that is not empty."""
    return f"the output ends at its line {high} before this line of the excerpt" if high else "the output is empty"


def lines_of(begin, end):
    """The output's lines from index `begin` to before `end`, as a reader numbers them."""
    return f"line {end}" if end == begin + 1 else f"lines {begin + 1}-{end}"


def around(output, out_index, lines=3):
    """The output's lines near index `out_index`, numbered, the one at the index marked ">"."""
    at = max(0, min(out_index, len(output) - 1))
    first, last = max(0, at - lines), min(len(output), at + lines + 1)
    width = len(str(last))
    return [f"  {'>' if i == at else ' '} {i + 1:>{width}} | {output[i].replace(str(ROOT) + '/', '')}" for i in range(first, last)]


def where_else(output, text):
    """The line number of the output's first line that is `text` once normalised, or None."""
    return next((i + 1 for i, line in enumerate(output) if normalised(line) == text), None)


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
            output = outputs[command].splitlines()
            difference = first_difference(body, output)
            if difference is None:
                continue
            failed += 1
            print(f"FAILED {shown(path)}:{difference.line or line_number + 1}: {difference.what}")
            excerpt_line = next((text for number, text in body if number == difference.line), None)
            if excerpt_line is not None:
                elsewhere = where_else(output, normalised(excerpt_line))
                print(f"    the excerpt's line: {excerpt_line}")
                print("    " + (f"(the output has it at its line {elsewhere})" if elsewhere else "(the output has no such line)"))
            if output:
                print(f"    the output of `{command}` around its line {min(difference.at, len(output) - 1) + 1} (marked >):")
                print("\n".join("    " + line for line in around(output, difference.at)))
            else:
                print(f"    the output of `{command}` is empty")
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
