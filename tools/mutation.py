#!/usr/bin/env python3
"""Mutation testing of the library units: do the project's tests catch small faults?

Each mutant is one small change to one library unit: a relational or equality operator moved
across its boundary or swapped, + and - swapped, ++ and -- swapped, an integer constant made one
larger, a constant returned instead of a result, a call statement removed, or an if/while/for
condition negated. Every mutant is built in a scratch copy of the project and the whole test
suite (ctest) is run on it: a failing suite kills the mutant, a passing one lets it survive.
A mutant that does not compile is counted apart.

Survivors that cannot change any observable behaviour are listed, with a reason, in the
reviewed file tools/equivalent_mutants.txt. The run exits with 1 when any other mutant survives,
with 2 when the unmutated suite fails, and with 0 otherwise. The working tree is only read.

usage: mutation.py [--workers N] [--build-jobs N] [--only TEXT] [--list]
"""
import argparse
import concurrent.futures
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
LIST_UNITS = ["common_c/linked_list.c"]
SCHEDULER_UNITS = ["scheduler_c/src/" + name for name in ("Date.c", "DayTime.c", "Event.c", "Mail.c", "Scheduler.c")]
# The object library that compiles each unit first; a mutant it rejects "does not compile".
FIRST_TARGET = {**{unit: "listrunner_units" for unit in LIST_UNITS},
                **{unit: "schedrunner_units" for unit in SCHEDULER_UNITS}}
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


def body_mutations(text, code, body_start, body_end, returns_pointer):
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
    return found


def find_mutants(path):
    text = (ROOT / path).read_text()
    code = masked(text)
    mutants, seen = [], {}
    for function, returns_pointer, body_start, body_end in function_bodies(code):
        for start, end, replacement, mutation in body_mutations(text, code, body_start, body_end, returns_pointer):
            line = text.count("\n", 0, start) + 1
            mutant = Mutant(path, line, function, text.splitlines()[line - 1].strip(), mutation,
                            start, end, replacement)
            seen[mutant.key] = seen.get(mutant.key, 0) + 1
            mutant.occurrence = seen[mutant.key]
            mutants.append(mutant)
    return sorted(mutants, key=lambda m: (m.start, m.mutation))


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

    def prepare(self):
        return (run(["cmake", "--preset", PRESET], self.source)
                and run(["cmake", "--build", "--preset", PRESET, "--parallel", self.jobs], self.source))

    def suite_passes(self):
        for data in self.build.rglob("*.gcda"):  # left by an earlier mutant, built differently
            data.unlink()
        return run(["ctest", "--preset", PRESET, "--parallel", self.jobs, "--stop-on-failure",
                    "--timeout", str(TEST_TIMEOUT_SECONDS)], self.source, timeout=20 * TEST_TIMEOUT_SECONDS)

    def try_mutant(self, mutant):
        """'killed', 'survived' or 'not compiled'."""
        unit = self.source / mutant.path
        original = unit.read_text()
        unit.write_text(mutant.apply(original))
        try:
            build = ["cmake", "--build", str(self.build), "--parallel", self.jobs]
            if not run(build + ["--target", FIRST_TARGET[mutant.path]], self.source):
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

    mutants = [m for path in LIST_UNITS + SCHEDULER_UNITS for m in find_mutants(path)
               if args.only in f"{m.path}:{m.line}: {m.function}"]
    describe = lambda m: f"{m.path}:{m.line}: {m.function}: {m.mutation} in `{m.source_line}`"
    if args.list:
        print("\n".join(describe(m) for m in mutants))
        print(f"{len(mutants)} mutants")
        return 0
    equivalents = read_equivalents()

    started = time.monotonic()
    workers = max(1, min(args.workers, len(mutants)))
    print(f"{len(mutants)} mutants, {workers} scratch trees of {args.build_jobs} jobs each", flush=True)
    with tempfile.TemporaryDirectory(prefix="mutation-") as scratch:
        trees = queue.Queue()
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            made = list(pool.map(lambda i: ScratchTree(f"{scratch}/{i}", args.build_jobs), range(workers)))
            if not all(pool.map(ScratchTree.prepare, made)) or not made[0].suite_passes():
                print("error: the unmutated project does not build or its tests fail; fix that first")
                return 2
            for tree in made:
                trees.put(tree)

            def try_one(mutant):
                tree = trees.get()
                try:
                    return mutant, tree.try_mutant(mutant)
                finally:
                    trees.put(tree)

            results = []
            for mutant, outcome in pool.map(try_one, mutants):
                if outcome == "survived" and mutant.key in equivalents:
                    outcome = "survived (equivalent: " + equivalents[mutant.key] + ")"
                print(f"{describe(mutant)}: {outcome}", flush=True)
                results.append((mutant, outcome))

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
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
