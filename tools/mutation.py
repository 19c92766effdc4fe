#!/usr/bin/env python3
"""Mutation testing of the library units: do the project's tests catch small faults?

Each mutant is one small change to one library unit: a relational or equality operator moved
across its boundary or swapped, + and - swapped, ++ and -- swapped, an integer constant made one
larger, a constant returned instead of a result, a call statement removed, an if/while/for
condition negated, a non-zero test narrowed to "== 1", or a clock_t value narrowed to int (in a
comparison, in a cast, or in a printf format together with its argument). Every mutant is built
in a scratch copy of the project and the whole test suite (ctest) is run on it: a failing suite
kills the mutant, a passing one lets it survive. A mutant that does not compile is counted apart.

The library units are the C files under common_c/ and scheduler_c/src/ that the build compiles,
read from the compile_commands.json of a configured scratch tree, together with the target that
compiles each first (from its object path, CMakeFiles/<target>.dir/).

Survivors that cannot change any observable behaviour are listed, with a reason, in the
reviewed file tools/equivalent_mutants.txt. The run exits with 1 when any other mutant survives,
with 2 when the unmutated suite fails, and with 0 otherwise. The working tree is only read.

usage: mutation.py [--workers N] [--build-jobs N] [--only TEXT] [--list]
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

ROOT = pathlib.Path(__file__).resolve().parent.parent
EQUIVALENTS = ROOT / "tools" / "equivalent_mutants.txt"
PRESET = "default"
LIBRARY_DIRS = ("common_c", "scheduler_c/src")
LOG = ROOT / "build" / "mutation.log"  # every mutant's outcome, one line each
PROGRESS_SECONDS = 10
TEST_TIMEOUT_SECONDS = 30  # per test; a mutant that loops forever is killed by the timeout


@dataclass
class Mutant:
    path: str          # unit, relative to the project root
    line: int          # where the change starts, for the reader only
    function: str
    source_line: str   # the original line, stripped
    mutation: str      # e.g. "'!=' -> '=='"
    start: int         # the original text[start:end] is replaced by `replacement`
    end: int
    replacement: str
    occurrence: int = 1  # tells apart identical mutations of identical lines in one function

    @property
    def key(self):
        """What identifies the mutant in the reviewed file: stays valid when unrelated lines move."""
        suffix = f" #{self.occurrence}" if self.occurrence > 1 else ""
        return (self.path, self.function, self.source_line, self.mutation + suffix)

    def apply(self, text):
        return text[:self.start] + self.replacement + text[self.end:]


# ---------------------------------------------------------------- finding the mutants

def masked(text):
    """The text with comments, string and character literals and preprocessor lines blanked
    out (quotes kept, length and newlines unchanged), so no operator inside them is mutated."""
    blank = lambda m: re.sub(r"[^\n\"']", " ", m.group(0))
    pattern = r"/\*.*?\*/|//[^\n]*|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'|^[ \t]*#[^\n]*"
    return re.sub(pattern, blank, text, flags=re.DOTALL | re.MULTILINE)


def matching(code, start, opening, closing):
    """Index just past the bracket that closes the one at code[start]."""
    depth = 0
    for i in range(start, len(code)):
        if code[i] == opening:
            depth += 1
        elif code[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
    raise ValueError("unbalanced brackets")


def function_bodies(code):
    """(name, returns a pointer, body start, body end) of every function definition."""
    bodies, i = [], 0
    while (i := code.find("{", i)) != -1:
        header = re.search(r"([\w\s\*]*?)\b(\w+)\s*\([^;{}()]*\)\s*$", code[:i])
        end = matching(code, i, "{", "}")
        if header and header.group(2) not in ("if", "while", "for", "switch"):
            bodies.append((header.group(2), "*" in header.group(1), i, end))
        i = end
    return bodies


# Each operator's replacements: equality inverted; relational moved across its boundary or turned round.
RELATIONAL = {"==": ["!="], "!=": ["=="], "<": ["<=", ">"], "<=": ["<", ">="], ">": [">=", "<"], ">=": [">", "<="]}
CONSTANT_RESULT = re.compile(r"\s*(0|1|NULL)\s*")


# A variable or a field reached through . and ->, such as `event->date.date_time`.
ACCESS = r"(?<![\w.])(?<!->)(?:\w+\s*(?:\.|->)\s*)*\w+(?![\w(\[])(?!\s*(?:\.|->))"
# Casts to a type at least as wide as int, and what narrowing their operand to int makes of them:
# a signed one becomes (int), an unsigned one keeps its type around an (int).
WIDE_CASTS = {"long": "(int)", "long long": "(int)", "intmax_t": "(int)", "int64_t": "(int)",
              "unsigned long": "({})(int)", "unsigned long long": "({})(int)", "uintmax_t": "({})(int)",
              "uint64_t": "({})(int)", "size_t": "({})(int)"}
# printf conversions of such arguments, and the same conversion for an int.
FORMAT_CALLS = r"\b(printf|fprintf|sprintf|snprintf)\s*\("
CONVERSION = re.compile(r"%[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(hh|h|ll|l|j|z|t|L)?([diouxXcspfFeEgGaAn%])")
WIDE_FORMATS = {("l", "long"), ("ll", "long long"), ("j", "intmax_t")}


def clock_names(texts):
    """The names that the units and headers declare as clock_t: fields, parameters, locals."""
    return {name for text in texts for name in re.findall(r"\bclock_t\s+(\w+)\s*[;,)=\[]", masked(text))}


def is_clock_value(expression, clock_t_names):
    return re.fullmatch(r"(?:\w+\s*(?:\.|->)\s*)*(\w+)", expression.strip()).group(1) in clock_t_names


def arguments(code, open_paren):
    """(start, end) of each top-level argument of the call whose '(' is at code[open_paren]."""
    close = matching(code, open_paren, "(", ")") - 1
    spans, depth, start = [], 0, open_paren + 1
    for i in range(open_paren + 1, close):
        if code[i] in "([{":
            depth += 1
        elif code[i] in ")]}":
            depth -= 1
        elif code[i] == "," and depth == 0:
            spans.append((start, i))
            start = i + 1
    spans.append((start, close))
    return spans


def format_mutations(text, code, add):
    """In one function body (`text`, and `code` its masked form): a wide conversion ("%ld") whose argument is cast to its type ("(long)x") narrowed to int
    together with the cast ("%d" with "(int)x"), so that the mutant stays well defined. Returns the
    spans of the format calls' argument lists, where no cast is narrowed alone."""
    spans = []
    for call in re.finditer(FORMAT_CALLS, code):
        args = arguments(code, call.end() - 1)
        spans.append((call.end(), args[-1][1]))
        literal = next((i for i, (a, b) in enumerate(args) if re.fullmatch(r'\s*"[^\n]*"\s*', code[a:b])), None)
        if literal is None:
            continue
        fmt_start, fmt_end = args[literal]
        conversions = [c for c in CONVERSION.finditer(text, fmt_start, fmt_end) if c.group(2) != "%"]
        for conversion, (a, b) in zip(conversions, args[literal + 1:]):
            cast = re.match(r"\s*\(\s*(\w+(?:\s+\w+)*)\s*\)", code[a:b])
            if not cast or (conversion.group(1), " ".join(cast.group(1).split())) not in WIDE_FORMATS:
                continue
            cast_start, cast_end = a + cast.start(0), a + cast.end(0)
            length = conversion.group(1)
            narrowed_conversion = conversion.group(0)[:-1 - len(length)] + conversion.group(2)
            replacement = (narrowed_conversion + text[conversion.end():cast_start]
                           + text[cast_start:cast_end].replace(cast.group(1), "int"))
            add(conversion.start(), cast_end, replacement,
                f"'{conversion.group(0)}' with '({cast.group(1)})' -> '{narrowed_conversion}' with '(int)'")
    return spans


def body_mutations(text, code, body_start, body_end, returns_pointer, clock_t_names=frozenset()):
    """(start, end, replacement, description) of every mutation inside one function body;
    `code` is `text` masked, where the mutations are looked for."""
    body = code[body_start:body_end]
    found = []

    def add(start, end, replacement, description):
        found.append((body_start + start, body_start + end, replacement, description))

    for m in re.finditer(r"(?<![<>=!\-+*/%&|^])(==|!=|<=|>=|<|>)(?![<>=])", body):
        for other in RELATIONAL[m.group(1)]:
            add(m.start(), m.end(), other, f"'{m.group(1)}' -> '{other}'")
    for m in re.finditer(r"(?<=[\w)\]] )([+-])(?= [\w(])", body):
        other = "-" if m.group(1) == "+" else "+"
        add(m.start(), m.end(), other, f"'{m.group(1)}' -> '{other}'")
    for m in re.finditer(r"\+\+|--", body):
        other = "--" if m.group(0) == "++" else "++"
        add(m.start(), m.end(), other, f"'{m.group(0)}' -> '{other}'")
    for m in re.finditer(r"(?<![\w.])\d+(?![\w.])", body):
        add(m.start(), m.end(), str(int(m.group(0)) + 1), f"'{m.group(0)}' -> '{int(m.group(0)) + 1}'")
    for m in re.finditer(r"\breturn\b([^;]+);", body):
        if CONSTANT_RESULT.fullmatch(m.group(1)):
            continue
        for constant in (["0"] if returns_pointer else ["0", "1"]):
            shown = "null" if returns_pointer else constant
            add(m.start(1), m.end(1), " " + constant, f"return {shown} instead of the result")
    for m in re.finditer(r"^[ \t]*(\w+\s*\(.*\)\s*;)[ \t]*$", body, re.MULTILINE):
        if m.group(1).split("(")[0].strip() not in ("return", "if", "while", "for", "sizeof"):
            add(m.start(1), m.end(1), ";", "call statement removed")
    for m in re.finditer(r"\b(if|while|for)\s*\(", body):
        open_paren = m.end() - 1
        close_paren = matching(body, open_paren, "(", ")") - 1
        start, end = open_paren + 1, close_paren
        if m.group(1) == "for":  # the condition is the part between the two semicolons
            first = body.index(";", start) + 1
            start, end = first, body.index(";", first)
        condition = body[start:end].strip()
        # Negating a single == or != is the same mutant as swapping it, made above.
        single_equality = len(re.findall(r"==|!=", condition)) == 1 and not re.search(r"&&|\|\||\?", condition)
        if condition and not single_equality:
            start = body.index(condition, start)
            original = text[body_start + start:body_start + start + len(condition)]
            add(start, start + len(condition), f"!({original})", f"{m.group(1)} condition negated")
        # A bare call as the whole condition of an if: its non-zero result narrowed to 1.
        call = re.fullmatch(r"(\w+)\s*\(", condition[:condition.find("(") + 1]) if "(" in condition else None
        if (m.group(1) == "if" and call and call.group(1) != "sizeof"
                and matching(condition, condition.find("("), "(", ")") == len(condition)):
            start = body.index(condition, start)
            original = text[body_start + start:body_start + start + len(condition)]
            add(start, start + len(condition), f"{original} == 1", "truth test narrowed to '== 1'")
    # A non-zero test narrowed to one non-zero value.
    for m in re.finditer(r"!=\s*0(?![\w.])", body):
        add(m.start(), m.end(), "== 1", "'!= 0' -> '== 1'")
    # clock_t values narrowed to int: both sides of a comparison, and the operand of a wide cast.
    for m in re.finditer(f"({ACCESS})\\s*(==|!=|<=|>=|<|>)\\s*({ACCESS})", body):
        left, right = m.group(1), m.group(3)
        if is_clock_value(left, clock_t_names) and is_clock_value(right, clock_t_names):
            left_text = text[body_start + m.start(1):body_start + m.end(1)]
            middle = text[body_start + m.end(1):body_start + m.start(3)]
            right_text = text[body_start + m.start(3):body_start + m.end(3)]
            add(m.start(1), m.end(3), f"(int){left_text}{middle}(int){right_text}",
                f"clock_t narrowed to int in '{m.group(2)}'")
    format_calls = format_mutations(text[body_start:body_end], body, add)
    for m in re.finditer(r"\(\s*(\w+(?:\s+\w+)*)\s*\)\s*(" + ACCESS + ")", body):
        cast_type = " ".join(m.group(1).split())
        if cast_type not in WIDE_CASTS or not is_clock_value(m.group(2), clock_t_names):
            continue
        if any(a <= m.start() < b for a, b in format_calls):
            continue  # an argument of a format: narrowed only together with its conversion, above
        narrowed = WIDE_CASTS[cast_type].format(cast_type)
        add(m.start(), m.start(2), narrowed, f"'({cast_type})' -> '{narrowed}' on '{' '.join(m.group(2).split())}'")
    return found


def find_mutants(path, clock_t_names):
    text = (ROOT / path).read_text()
    code = masked(text)
    mutants, seen = [], {}
    for function, returns_pointer, body_start, body_end in function_bodies(code):
        for start, end, replacement, mutation in body_mutations(text, code, body_start, body_end, returns_pointer,
                                                                clock_t_names):
            line = text.count("\n", 0, start) + 1
            mutant = Mutant(path, line, function, text.splitlines()[line - 1].strip(), mutation,
                            start, end, replacement)
            seen[mutant.key] = seen.get(mutant.key, 0) + 1
            mutant.occurrence = seen[mutant.key]
            mutants.append(mutant)
    return sorted(mutants, key=lambda m: (m.start, m.mutation))


# ---------------------------------------------------------------- the library units

def in_library(unit):
    return any(unit.startswith(directory + "/") for directory in LIBRARY_DIRS)


def library_units(source, build):
    """{unit: the target that compiles it first}, in the build's order, for every C unit under
    LIBRARY_DIRS in the compile_commands.json of a configured tree; units relative to `source`."""
    units = {}
    for entry in json.loads((build / "compile_commands.json").read_text()):
        file = pathlib.Path(entry["directory"], entry["file"]).resolve()
        try:
            unit = file.relative_to(source.resolve()).as_posix()
        except ValueError:
            continue  # a copy made in the build tree, such as a faulted build's
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        output = entry.get("output") or (re.search(r"\s-o\s+(\S+)", command) or re.search("$", "")).group(1)
        target = re.search(r"CMakeFiles/([^/]+)\.dir/", output or "")
        if unit.endswith(".c") and in_library(unit) and target:
            units.setdefault(unit, target.group(1))
    return units


def library_sources():
    """Every C unit and header under LIBRARY_DIRS in the working tree."""
    return sorted(path for directory in LIBRARY_DIRS for pattern in ("*.c", "*.h")
                  for path in (ROOT / directory).rglob(pattern))


# ---------------------------------------------------------------- the reviewed file

def read_equivalents():
    """{key: reason} from lines 'file | function | source line | mutation | reason'."""
    equivalents = {}
    for number, line in enumerate(EQUIVALENTS.read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = [field.strip() for field in line.split(" | ")]
        if len(fields) != 5 or not fields[4]:
            sys.exit(f"{EQUIVALENTS.name}:{number}: expected 'file | function | source line | mutation | reason'")
        equivalents[tuple(fields[:4])] = fields[4]
    return equivalents


# ---------------------------------------------------------------- building and testing

def run(command, cwd, timeout=None):
    """True when the command succeeds; its output is not shown."""
    try:
        return subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout).returncode == 0
    except subprocess.TimeoutExpired:
        return False


class ScratchTree:
    """A copy of the project, configured and built once; each mutant then rebuilds incrementally."""

    def __init__(self, where, build_jobs):
        self.source = pathlib.Path(where) / "project"
        self.build = self.source / "build" / PRESET
        self.jobs = str(build_jobs)
        shutil.copytree(ROOT, self.source, symlinks=True, ignore=shutil.ignore_patterns(
            "build", "build-*", ".git", "__pycache__", "*.gcda", "*.gcno"))

    def configure(self):
        return run(["cmake", "--preset", PRESET], self.source)

    def prepare(self):
        return self.configure() and run(["cmake", "--build", "--preset", PRESET, "--parallel", self.jobs], self.source)

    def suite_passes(self):
        for data in self.build.rglob("*.gcda"):  # left by an earlier mutant, built differently
            data.unlink()
        return run(["ctest", "--preset", PRESET, "--parallel", self.jobs, "--stop-on-failure",
                    "--timeout", str(TEST_TIMEOUT_SECONDS)], self.source, timeout=20 * TEST_TIMEOUT_SECONDS)

    def try_mutant(self, mutant, first_target):
        """'killed', 'survived' or 'not compiled'; `first_target` compiles the mutated unit first."""
        unit = self.source / mutant.path
        original = unit.read_text()
        unit.write_text(mutant.apply(original))
        try:
            build = ["cmake", "--build", str(self.build), "--parallel", self.jobs]
            if not run(build + ["--target", first_target], self.source):
                return "not compiled"
            if not run(build, self.source):
                return "killed"  # the unit compiled, but the test suite could not be built with it
            return "survived" if self.suite_passes() else "killed"
        finally:
            unit.write_text(original)


# ---------------------------------------------------------------- the run

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--workers", type=int, default=min(len(os.sched_getaffinity(0)), 8),
                        help="scratch trees working in parallel (default: min(cores, 8))")
    parser.add_argument("--build-jobs", type=int, default=2, help="parallel jobs of each tree's build and ctest")
    parser.add_argument("--only", default="", help="run only the mutants whose 'file:line: function' contains TEXT")
    parser.add_argument("--list", action="store_true", help="list the mutants without running them")
    args = parser.parse_args()
    if args.workers < 1 or args.build_jobs < 1:
        parser.error("--workers and --build-jobs take a number of at least 1")

    describe = lambda m: f"{m.path}:{m.line}: {m.function}: {m.mutation} in `{m.source_line}`"
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="mutation-") as scratch:
        first = ScratchTree(f"{scratch}/0", args.build_jobs)
        if not first.configure():
            print(f"error: the unmutated project does not configure (cmake --preset {PRESET}); fix that first")
            return 2
        units = library_units(first.source, first.build)
        if not units:
            print(f"error: the build compiles no C unit under {', '.join(LIBRARY_DIRS)}")
            return 2
        for path in library_sources():
            unit = path.relative_to(ROOT).as_posix()
            if unit.endswith(".c") and unit not in units:
                print(f"note: no target of the {PRESET} preset compiles {unit}; it is not mutated")
        clock_t_names = clock_names(path.read_text() for path in library_sources())
        mutants = [m for path in units for m in find_mutants(path, clock_t_names)
                   if args.only in f"{m.path}:{m.line}: {m.function}"]
        if args.list:
            print("\n".join(describe(m) for m in mutants))
            print(f"{len(mutants)} mutants")
            return 0
        if not mutants:
            print(f"error: no mutant matches --only {args.only!r}")
            return 2
        equivalents = read_equivalents()

        workers = max(1, min(args.workers, len(mutants)))
        print(f"{len(mutants)} mutants in {len(units)} units, {workers} scratch trees of {args.build_jobs} jobs each",
              flush=True)
        trees = queue.Queue()
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            made = [first] + list(pool.map(lambda i: ScratchTree(f"{scratch}/{i}", args.build_jobs), range(1, workers)))
            if not all(pool.map(ScratchTree.prepare, made)) or not made[0].suite_passes():
                print("error: the unmutated project does not build or its tests fail; fix that first")
                return 2
            for tree in made:
                trees.put(tree)

            def try_one(mutant):
                tree = trees.get()
                try:
                    return mutant, tree.try_mutant(mutant, units[mutant.path])
                finally:
                    trees.put(tree)

            # Every mutant's outcome goes to the log; the screen shows a progress line every
            # PROGRESS_SECONDS at most, and at once every outcome that needs a look.
            results = []
            LOG.parent.mkdir(exist_ok=True)
            print(f"each mutant's outcome: {LOG.relative_to(ROOT)}", flush=True)
            shown = time.monotonic()
            with LOG.open("w") as log:
                for mutant, outcome in pool.map(try_one, mutants):
                    if outcome == "survived" and mutant.key in equivalents:
                        outcome = "survived (equivalent: " + equivalents[mutant.key] + ")"
                    print(f"{describe(mutant)}: {outcome}", file=log, flush=True)
                    results.append((mutant, outcome))
                    if outcome in ("survived", "not compiled"):
                        print(f"{describe(mutant)}: {outcome}", flush=True)
                    if time.monotonic() - shown >= PROGRESS_SECONDS or len(results) == len(mutants):
                        shown = time.monotonic()
                        killed = sum(1 for _, o in results if o == "killed")
                        print(f"{len(results)} of {len(mutants)} mutants tried, {killed} killed", flush=True)

    count = lambda outcome: sum(1 for _, o in results if o.startswith(outcome))
    unlisted = [m for m, o in results if o == "survived"]
    listed_but_killed = [m for m, o in results if o == "killed" and m.key in equivalents]
    minutes, seconds = divmod(int(time.monotonic() - started), 60)
    print(f"\n{len(results)} mutants: {count('killed')} killed, {count('survived (equivalent')} equivalent, "
          f"{len(unlisted)} survived unlisted, {count('not compiled')} not compiled ({minutes}m{seconds:02d}s)")
    for mutant in listed_but_killed:
        print(f"note: listed as equivalent but killed, remove it from {EQUIVALENTS.name}: {describe(mutant)}")
    if not args.only:
        keys = {m.key for m in mutants}
        for key in equivalents:
            if key not in keys:
                print(f"note: {EQUIVALENTS.name} lists a mutant that no longer exists: {' | '.join(key)}")
    if unlisted:
        print("Survivors: add a test that kills each, or list it with its reason in " + str(EQUIVALENTS.relative_to(ROOT)))
        for mutant in unlisted:
            print("  " + " | ".join(mutant.key))
        survivors = f"{len(unlisted)} mutant survived" if len(unlisted) == 1 else f"{len(unlisted)} mutants survived"
        print(f"The mutation run FAILED: {survivors} that {EQUIVALENTS.name} does not list.")
        return 1
    print("The mutation run passed: every mutant was killed or is listed as equivalent.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
