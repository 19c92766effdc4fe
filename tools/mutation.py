#!/usr/bin/env python3
"""Mutation testing of the library units: do the project's tests catch small faults?

Each mutant is one small change to one library unit: a relational or equality operator moved
across its boundary or swapped, + and - swapped, ++ and -- swapped, an integer constant made one
larger, a constant returned instead of a result, a call statement removed, an if/while/for
condition negated, a non-zero test narrowed to "== 1", or a clock_t value narrowed to int (in a
comparison, in a cast, or in a printf format together with its argument).

Every mutant is compiled into one build, the mutation preset's build/mutation: each library unit
is written to build/mutation-schemata as its mutant schemata, where every function that has
mutants starts by asking which mutant the environment variable MUTANT chooses
("<unit>:<number>") and calls that mutant's copy of the function; with no mutant chosen the
function runs as written. Every program of the suite compiles these copies of the units.
A mutant's copy records that it ran (MUTATION_REACHED), so a mutant that is never switched on,
or a switch that turns on another mutant, shows up as an error. The run first runs every ctest
entry on that build with no mutant chosen: all must pass, and each records which lines with
mutants and which mutated functions it executes (MUTATION_PROBE). Each mutant then runs only the
entries that execute its line (its function, where no statement that records the line can go
before it), fastest first, until one fails (the mutant is killed); a mutant that no entry is seen
to execute runs the whole suite. Each entry's timeout is derived from its duration in the
unmutated run. A mutant that survives its selection and is not listed as equivalent runs the rest
of the suite too: an entry there that kills it is reported as a selection fault, and so is a
survivor whose selected entries never ran its mutated line.

Survivors that cannot change any observable behaviour are listed, with a reason, in the
reviewed file tools/equivalent_mutants.txt. Every run also checks the generator against the
fixture unit tests/canaries/mutation/fixture.c, whose mutants are known exactly
(tests/canaries/mutation/expected_mutants.txt). The run exits with 1 when any other mutant
survives, with 2 when the canary, the build, the unmutated suite or the switching fails, with 130
when it is interrupted (SIGINT or SIGTERM: it ends the programs it started first), and with 0
otherwise. The outcomes go to build/mutation.log.partial while the run goes on, and become
build/mutation.log when it ends; an interrupted run's partial log ends with a line saying so. A run
that ends also writes every mutant it tried, with its status, place and replacement, as a report in
the mutation-testing-report-schema format (build/mutation-report.json) and, given --page-script
(the bundle of the npm package mutation-testing-elements), as a page that shows it and opens
offline (build/mutation-report.html). The working tree's sources are only read.

usage: mutation.py [--changed [BASE]] [--jobs N] [--only TEXT] [--list] [--equivalents FILE]
                   [--canary-expected FILE] [--page-script FILE]
"""
import argparse
import collections
import concurrent.futures
import difflib
import json
import os
import pathlib
import hashlib
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass

ROOT = pathlib.Path(__file__).resolve().parent.parent
EQUIVALENTS = ROOT / "tools" / "equivalent_mutants.txt"
PRESET = "mutation"
BUILD = ROOT / "build" / PRESET
SCHEMATA = ROOT / "build" / "mutation-schemata"  # the preset's MUTATION_SCHEMATA_DIR
# The libraries' folders: those of the library units, as build/default lists them (the libraries'
# own CMakeLists.txt name them; tools/mutation.sh configures build/default first).
LIBRARY_DIRS = tuple(sorted({unit.rsplit("/", 1)[0] for unit in
                             (ROOT / "build" / "default" / "library_units.txt").read_text().split()}))
LOG = ROOT / "build" / "mutation.log"  # every mutant's outcome, one line each, once the run has ended
PARTIAL_LOG = LOG.with_name(LOG.name + ".partial")  # the outcomes while the run goes on
REPORT = ROOT / "build" / "mutation-report.json"  # the whole run's, in the mutation-testing-report-schema format
PAGE = REPORT.with_suffix(".html")  # the same, shown by mutation-testing-elements
BUILD_LOG = ROOT / "build" / "mutation-build.log"  # the output of configuring and building build/mutation
CANARY = "tests/canaries/mutation/fixture.c"
CANARY_EXPECTED = ROOT / "tests" / "canaries" / "mutation" / "expected_mutants.txt"
PROGRESS_SECONDS = 10
# An entry that takes longer than this many times its unmutated duration, plus the grace, is
# stopped and counts as failed: that is how a mutant that loops forever is killed.
TIMEOUT_FACTOR = 10
TIMEOUT_GRACE_SECONDS = 1.0
BASELINE_TIMEOUT_SECONDS = 300  # an unmutated entry that takes longer fails the run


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
        """What identifies the mutant in the reviewed file: stays valid when unrelated lines move,
        and when its unit is renamed (a function's name is unique across both libraries)."""
        suffix = f" #{self.occurrence}" if self.occurrence > 1 else ""
        return (self.function, self.source_line, self.mutation + suffix)

    def apply(self, text):
        return text[:self.start] + self.replacement + text[self.end:]


def shown(path):
    """A path as the messages show it: relative to the project root when it is inside it."""
    path = pathlib.Path(path).absolute()
    return path.relative_to(ROOT).as_posix() if path.is_relative_to(ROOT) else str(path)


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


def library_sources():
    """Every C unit and header under LIBRARY_DIRS in the working tree."""
    return sorted(path for directory in LIBRARY_DIRS for pattern in ("*.c", "*.h")
                  for path in (ROOT / directory).rglob(pattern))


def compiled_units():
    """The C units under LIBRARY_DIRS that the mutation build compiles (as their schemata copies),
    read from its compile_commands.json."""
    units = set()
    for entry in json.loads((BUILD / "compile_commands.json").read_text()):
        file = pathlib.Path(entry["directory"], entry["file"]).resolve()
        try:
            unit = file.relative_to(SCHEMATA.resolve()).as_posix()
        except ValueError:
            continue  # a copy made in the build tree, such as a faulted build's
        if unit.endswith(".c") and in_library(unit):
            units.add(unit)
    return units


# ---------------------------------------------------------------- the mutant schemata

def token(mutant):
    """What the mutant's copy records when it runs: its key, hashed (and with "-line" added, when
    its mutated line runs)."""
    return "mutant-" + hashlib.sha1("|".join(mutant.key).encode()).hexdigest()[:16]


def probe_name(path, function):
    """What an entry's run records when it executes the function (or, given a number, the line)."""
    return path.replace("/", "_") + "--" + str(function)


SCHEMATA_HELPERS = """\
/* The mutant schemata of {unit}, written by tools/mutation.py for the mutation build only. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Creates the empty file <dir>/<name>, if it is not there. */
static void mutation_schemata_mark(const char *dir, const char *name)
{{
    char path[4096];
    int length = snprintf(path, sizeof path, "%s/%s", dir, name);
    if (length > 0 && (size_t)length < sizeof path) {{
        FILE *file = fopen(path, "a");
        if (file != NULL)
            fclose(file);
    }}
}}

/* The number of this unit's mutant that MUTANT ("{unit}:<number>") chooses, or 0. */
static int mutation_schemata_chosen(const char *function)
{{
    static const char unit[] = "{unit}:";
    const char *probe = getenv("MUTATION_PROBE");
    if (probe != NULL)
        mutation_schemata_mark(probe, function);
    const char *chosen = getenv("MUTANT");
    if (chosen == NULL || strncmp(chosen, unit, sizeof unit - 1) != 0)
        return 0;
    long number = strtol(chosen + sizeof unit - 1, NULL, 10);
    return number > 0 && number <= {count} ? (int)number : 0;
}}

/* Records, in a run that records what it executes, that this line ran. */
static void mutation_schemata_line(const char *line)
{{
    const char *probe = getenv("MUTATION_PROBE");
    if (probe != NULL)
        mutation_schemata_mark(probe, line);
}}

static void mutation_schemata_reached(const char *token)
{{
    const char *dir = getenv("MUTATION_REACHED");
    if (dir != NULL)
        mutation_schemata_mark(dir, token);
}}
"""


def function_parts(text, code):
    """(name, return type, parameter list, parameter names, header start, body start, body end) of
    every function definition, found as function_bodies finds them."""
    parts = []
    for name, _, body_start, body_end in function_bodies(code):
        header = re.search(r"([\w\s\*]*?)\b(\w+)\s*\(([^;{}()]*)\)\s*$", code[:body_start])
        words = [w for w in re.findall(r"\w+|\*", header.group(1)) if w not in ("static", "inline", "extern")]
        returns = re.sub(r"\s+\*", " *", " ".join(words)).replace("* *", "**")
        parameters = " ".join(text[header.start(3):header.end(3)].split())
        names = [] if parameters in ("", "void") else [re.findall(r"\w+", p)[-1] for p in parameters.split(",")]
        start = header.start(1) + len(header.group(1)) - len(header.group(1).lstrip())
        parts.append((name, returns, parameters, names, start, body_start, body_end))
    return parts


def probe_point(code, body_start, line_start):
    """Where a statement that records the line may go in front of the line starting at
    `line_start`, or None: only where a statement of the block starts, right after another one,
    so that it runs exactly when the line's own statement is reached."""
    first = line_start + len(code[line_start:]) - len(code[line_start:].lstrip(" \t"))
    before = code[body_start:first].rstrip()
    if not before or before[-1] not in ";{}" or code[body_start:first].count("(") != code[body_start:first].count(")"):
        return None  # inside a condition, a call's arguments, a braceless body or a continued expression
    if before[-1] == "{" and re.search(r"[=,]\s*\{$", before):
        return None  # an initializer's brace
    if re.match(r"\}|\{|else\b|case\b|default\b|\w+\s*:(?!:)", code[first:]) or (
            before[-1] == "}" and re.match(r"while\b", code[first:])):
        return None  # a block's end or start, another branch, a label, perhaps a do-while's condition
    return first


def schemata(path, mutants, numbers):
    """(the schemata copy of the unit `path`, its header of mutant copies, the lines it records
    when they run), for `mutants` (numbered by `numbers`, {mutant key: number}). The copy keeps
    every line of the unit where it is, each text once: the prototypes go at the start of a
    function's first line, its switch after its opening brace, a statement that records a line
    with mutants before the line's statement where one can go, and the copies into the header,
    included after the last line."""
    text = (ROOT / path).read_text()
    if not mutants:
        return text, None, set()
    code = masked(text)
    header_name = pathlib.Path(path).stem + "_mutants.h"
    copies = [SCHEMATA_HELPERS.format(unit=path, count=max(numbers[m.key] for m in mutants))]
    # A mutant may well leave a parameter or a variable unused, or an if with no statement.
    copies.append("#pragma GCC diagnostic ignored \"-Wunused-parameter\"\n"
                  "#pragma GCC diagnostic ignored \"-Wunused-variable\"\n"
                  "#pragma GCC diagnostic ignored \"-Wunused-but-set-variable\"\n"
                  "#pragma GCC diagnostic ignored \"-Wempty-body\"\n")
    insertions, probed = [], set()
    line_starts = [0] + [i + 1 for i, c in enumerate(text) if c == "\n"]
    for name, returns, parameters, names, start, body_start, body_end in function_parts(text, code):
        own = [m for m in mutants if body_start <= m.start < body_end]
        if not own:
            continue
        call = ", ".join(names)
        prototypes, cases = ["static int mutation_schemata_chosen(const char *function);",
                             "static void mutation_schemata_line(const char *line);"], []
        points = {}
        for line in sorted({m.line for m in own}):
            at = probe_point(code, body_start, line_starts[line - 1]) if line_starts[line - 1] > body_start else None
            if at is not None:
                insertions.append((at, f'mutation_schemata_line("{probe_name(path, line)}"); '))
                points[line] = at
                probed.add(line)
        for mutant in own:
            number = numbers[mutant.key]
            copy = f"{name}__mutant_{number}"
            prototypes.append(f"static {returns} {copy}({parameters or 'void'});")
            if returns == "void":
                cases.append(f"case {number}: {copy}({call}); return;")
            else:
                cases.append(f"case {number}: return {copy}({call});")
            body = mutant.apply(text)[body_start:body_end - (mutant.end - mutant.start) + len(mutant.replacement)]
            if mutant.line in points:  # the copy records its mutated line too, where the unit does
                at = points[mutant.line] - body_start
                body = body[:at] + f'mutation_schemata_reached("{token(mutant)}-line"); ' + body[at:]
            brace_line = text.count("\n", 0, body_start) + 1
            # The copy's lines keep the unit's numbers; the folder names the mutant in a
            # compiler's message, the file name stays the unit's.
            location = SCHEMATA / pathlib.Path(path).parent / f"mutant-{number}" / pathlib.Path(path).name
            copies.append(f'#line {brace_line} "{location}"\n'
                          f'static {returns} {copy}({parameters or "void"}) {{ mutation_schemata_reached("{token(mutant)}");'
                          f"{body[1:]}\n")
        insertions.append((start, " ".join(prototypes) + " "))
        switch = f'switch (mutation_schemata_chosen("{probe_name(path, name)}")) {{ {" ".join(cases)} default: break; }}'
        insertions.append((body_start + 1, " " + switch))
    for at, inserted in sorted(insertions, reverse=True):
        text = text[:at] + inserted + text[at:]
    if not text.endswith("\n"):
        text += "\n"
    return text + f'#include "{header_name}"\n', "\n".join(copies), probed


def write_if_changed(path, text):
    """Writes the file only when its text changes, so that the build stays incremental; True when
    it wrote."""
    if path.is_file() and path.read_text() == text:
        return False
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    return True


def write_schemata(mutants_by_unit, numbers):
    """Writes the schemata of every unit and a copy of every header; returns {unit: the lines its
    schemata record when they run}."""
    wanted, probed = set(), {}
    for source in library_sources():
        unit = source.relative_to(ROOT).as_posix()
        if unit.endswith(".c"):
            unit_text, header, probed[unit] = schemata(unit, mutants_by_unit.get(unit, []), numbers)
            write_if_changed(SCHEMATA / unit, unit_text)
            wanted.add(SCHEMATA / unit)
            if header is not None:
                header_path = SCHEMATA / pathlib.Path(unit).parent / (pathlib.Path(unit).stem + "_mutants.h")
                write_if_changed(header_path, header)
                wanted.add(header_path)
        else:
            write_if_changed(SCHEMATA / unit, source.read_text())
            wanted.add(SCHEMATA / unit)
    for stale in [p for p in SCHEMATA.rglob("*") if p.is_file() and p not in wanted]:
        stale.unlink()  # a unit or header removed from the working tree
    return probed


def unit_copies():
    """(copy, schemata unit) of each copy of a schemata unit that the build makes and compiles:
    a faulted build's or the deep-path build's."""
    units = {path.name: path for path in SCHEMATA.rglob("*.c")}
    copies = []
    for entry in json.loads((BUILD / "compile_commands.json").read_text()):
        copy = pathlib.Path(entry["directory"], entry["file"]).resolve()
        unit = units.get(copy.name)
        if unit is not None and copy != unit.resolve():
            copies.append((copy, unit))
    return copies


def fault_headers(copies):
    """A copy that differs from its schemata unit (a faulted build's) gets, beside it, a header of
    mutant copies with the same change: a mutant then runs with the fault, as it does when the
    fault is put into a copy of the mutated unit. The copies must be up to date; the ones whose
    header changes are touched, to be compiled again."""
    for copy, unit in copies:
        header = unit.with_name(unit.stem + "_mutants.h")
        original, changed = unit.read_text().splitlines(True), copy.read_text().splitlines(True)
        if original == changed or not header.is_file():
            continue
        text = header.read_text()
        for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, original, changed, autojunk=False).get_opcodes():
            if tag != "equal":
                context = max(0, i1 - 1) if i1 == i2 else i1  # an insertion goes after the line before it
                text = text.replace("".join(original[context:i2]), "".join(original[context:i1] + changed[j1:j2]))
        if write_if_changed(copy.with_name(header.name), text):
            copy.touch()


def numbering(mutants):
    """{key: number}: each unit's mutants numbered from 1 in the order they are found."""
    numbers, counts = {}, {}
    for mutant in mutants:
        counts[mutant.path] = counts.get(mutant.path, 0) + 1
        numbers[mutant.key] = counts[mutant.path]
    return numbers


# ---------------------------------------------------------------- the canary

def check_canary(expected_file):
    """The generator must find exactly the fixture's known mutants, each as often as the list
    names it; returns the differences."""
    clock_t_names = clock_names([(ROOT / CANARY).read_text()])
    found = collections.Counter(f"{m.line}: {m.function}: {m.mutation}" for m in find_mutants(CANARY, clock_t_names))
    expected = collections.Counter(line for line in expected_file.read_text().splitlines()
                                   if line and not line.startswith("#"))
    missing, extra = expected - found, found - expected
    return [f"missing: {line}" for line in missing.elements()] + [f"not expected: {line}" for line in extra.elements()]


# ---------------------------------------------------------------- the reviewed file

def read_equivalents(path):
    """{key: reason} from lines 'function | source line | mutation | reason'."""
    equivalents = {}
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = [field.strip() for field in line.split(" | ")]
        if len(fields) != 4 or not fields[3]:
            sys.exit(f"{path.name}:{number}: expected 'function | source line | mutation | reason'")
        equivalents[tuple(fields[:3])] = fields[3]
    return equivalents


# ---------------------------------------------------------------- the programs it starts

# Every program the run starts leads a session of its own (its programs with it), so that an
# interrupt of the run can end them all; they are registered here while they run.
CHILDREN = set()
CHILDREN_GUARD = threading.RLock()
STOPPING = threading.Event()  # set by an interrupt: no program is started after it
STARTING = threading.Event()  # the main thread is starting a program: an interrupt waits for start() to end


def start(command, **options):
    """Starts the program, registered; raises KeyboardInterrupt once the run is stopping."""
    in_main = threading.current_thread() is threading.main_thread()
    with CHILDREN_GUARD:
        if STOPPING.is_set():
            raise KeyboardInterrupt
        if in_main:
            STARTING.set()
        try:
            process = subprocess.Popen(command, start_new_session=True, **options)
            CHILDREN.add(process)
        finally:
            STARTING.clear()
    if in_main and STOPPING.is_set():  # interrupted while it started
        finish(process)
        raise KeyboardInterrupt
    return process


def finish(process):
    """After a started program's end, or an interrupt while it runs: when the run is stopping,
    waits until no program of its session is left (TERM, then KILL after a grace, such as a
    build's to remove its unfinished files), and unregisters it."""
    if STOPPING.is_set():
        for sig in (signal.SIGTERM, signal.SIGKILL):
            deadline = time.monotonic() + 5
            try:
                os.killpg(process.pid, sig)
                while time.monotonic() < deadline:
                    if process.poll() is not None:
                        os.killpg(process.pid, 0)  # raises once no program of the session is left
                    time.sleep(0.02)
            except ProcessLookupError:
                break
    with CHILDREN_GUARD:
        CHILDREN.discard(process)


def interrupted(signum, frame):
    """SIGINT and SIGTERM: no program starts any more, every running one is asked to end
    (each one's starter waits for that), and the run stops with KeyboardInterrupt. A second
    signal changes nothing."""
    if STOPPING.is_set():
        return
    STOPPING.set()
    if STARTING.is_set():
        return  # start() raises once the program is registered
    with CHILDREN_GUARD:
        for process in CHILDREN:
            if process.returncode is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
    raise KeyboardInterrupt


# ---------------------------------------------------------------- building

def configure_and_build(jobs):
    """(True, '') or (False, the output of what failed): the build's copies of the units first,
    then the headers beside the faulted ones, then everything."""
    def step(command):
        process = start(command, cwd=ROOT, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT)
        try:
            output = process.communicate()[0].decode(errors="replace")
        finally:
            finish(process)
        with BUILD_LOG.open("a") as log:
            log.write(output)
        return process.returncode == 0, output

    BUILD_LOG.parent.mkdir(exist_ok=True)
    BUILD_LOG.write_text("")
    cache = BUILD / "CMakeCache.txt"
    if (not (BUILD / "compile_commands.json").is_file() or not cache.is_file()
            or (ROOT / "CMakePresets.json").stat().st_mtime > cache.stat().st_mtime):
        configured, output = step(["cmake", "--preset", PRESET])
        if not configured:
            return False, output
    # A kept build configures itself again first when a CMake file changed (Ninja's own
    # build.ninja target), so that the compile database read below names today's copies.
    regenerated, output = step(["cmake", "--build", str(BUILD), "--target", "build.ninja"])
    if not regenerated:
        return False, output
    copies = unit_copies()
    if copies:
        made, output = step(["cmake", "--build", str(BUILD), "--parallel", str(jobs), "--target",
                             *[copy.relative_to(BUILD.resolve()).as_posix() for copy, _ in copies]])
        if not made:
            return False, output
        fault_headers(copies)
    return step(["cmake", "--build", "--preset", PRESET, "--parallel", str(jobs)])


def uncompiled(output, mutants, numbers):
    """The mutants whose copies a compiler's error message names (by their mutant-<n> folder)."""
    named = {f"{m.group(1)}/{m.group(3)}:{m.group(2)}" for m in re.finditer(
        re.escape(str(SCHEMATA)) + r"/(.+?)/mutant-(\d+)/([^/:]+):\d+(?::\d+)?: error", output)}
    return [m for m in mutants if f"{m.path}:{numbers[m.key]}" in named]


# ---------------------------------------------------------------- the suite's entries

@dataclass
class Entry:
    name: str
    command: list
    directory: str
    fail_pattern: object  # compiled FAIL_REGULAR_EXPRESSION, or None
    locks: list
    unset: frozenset = frozenset()  # variables ENVIRONMENT_MODIFICATION unsets
    duration: float = 0.0
    executes: frozenset = frozenset()  # the mutated functions and lines it executes, by probe name

    @property
    def timeout(self):
        return TIMEOUT_FACTOR * self.duration + TIMEOUT_GRACE_SECONDS


# DEF_SOURCE_LINE only says where an IDE finds the test; of ENVIRONMENT_MODIFICATION, only the
# operation "VARIABLE=unset:" is known here.
KNOWN_PROPERTIES = {"FAIL_REGULAR_EXPRESSION", "WORKING_DIRECTORY", "RESOURCE_LOCK", "DEF_SOURCE_LINE",
                    "ENVIRONMENT_MODIFICATION"}


def read_entries():
    """The ctest entries of the mutation build, judged below as ctest judges them."""
    done = subprocess.run(["ctest", "--preset", PRESET, "--show-only=json-v1"], cwd=ROOT,
                          capture_output=True, text=True)
    if done.returncode != 0:
        print(f"error: ctest cannot list the entries:\n{done.stderr}")
        sys.exit(2)
    entries = []
    for test in json.loads(done.stdout)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        modifications = properties.get("ENVIRONMENT_MODIFICATION", [])
        unset = frozenset(m.split("=", 1)[0] for m in modifications if m.split("=", 1)[1:] == ["unset:"])
        if len(unset) != len(modifications):
            properties["ENVIRONMENT_MODIFICATION other than unset"] = modifications
        unknown = set(properties) - KNOWN_PROPERTIES
        if unknown:
            print(f"error: entry {test['name']} has {', '.join(sorted(unknown))}, which tools/mutation.py "
                  "does not judge as ctest does")
            sys.exit(2)
        patterns = properties.get("FAIL_REGULAR_EXPRESSION", [])
        entries.append(Entry(test["name"], test["command"], properties.get("WORKING_DIRECTORY", str(BUILD)),
                             re.compile("|".join(f"(?:{p})" for p in patterns)) if patterns else None,
                             sorted(properties.get("RESOURCE_LOCK", [])), unset))
    return entries


# The variables that choose a mutant or record what ran: the run sets them, never inherits them.
SWITCHES = ("MUTANT", "MUTATION_REACHED", "MUTATION_PROBE")
INHERITED = {name: value for name, value in os.environ.items() if name not in SWITCHES}
LOCKS = {}
LOCKS_GUARD = threading.Lock()


def run_entry(entry, environment, timeout):
    """(passed, seconds, how it failed or ''): the entry's command as ctest runs and judges it,
    with `environment` added."""
    with LOCKS_GUARD:
        locks = [LOCKS.setdefault(name, threading.Lock()) for name in entry.locks]
    for lock in locks:
        lock.acquire()
    try:
        started = time.monotonic()
        inherited = {name: value for name, value in INHERITED.items() if name not in entry.unset}
        process = start(entry.command, cwd=entry.directory, env={**inherited, **environment},
                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            output, _ = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)  # the entry and every program it started
            process.communicate()
            return False, time.monotonic() - started, f"timed out after {timeout:.1f} s"
        finally:
            finish(process)
        seconds = time.monotonic() - started
        if process.returncode < 0:
            return False, seconds, f"ended by signal {-process.returncode}"
        if process.returncode != 0:
            return False, seconds, f"exit status {process.returncode}"
        if entry.fail_pattern is not None and entry.fail_pattern.search(output.decode(errors="replace")):
            return False, seconds, "its output reports a failure"
        return True, seconds, ""
    finally:
        for lock in reversed(locks):
            lock.release()


# ---------------------------------------------------------------- trying the mutants

def try_mutant(mutant, number, selection, scratch):
    """(outcome, the entry that killed it and how, or None; the tokens its copies recorded)."""
    reached = pathlib.Path(tempfile.mkdtemp(prefix="reached-", dir=scratch))
    environment = {"MUTANT": f"{mutant.path}:{number}", "MUTATION_REACHED": str(reached)}
    killer = None
    for entry in selection:
        passed, _, how = run_entry(entry, environment, entry.timeout)
        if not passed:
            killer = f"{entry.name} ({how})"
            break
    tokens = {p.name for p in reached.iterdir()}
    return ("killed" if killer else "survived"), killer, tokens


def changed_lines(base):
    """{unit: set of line numbers} of the library lines that differ from the commit `base`, staged or
    not; every line of a library unit that git does not track."""
    changed = {}
    subprocess.run(["git", "rev-parse", "--verify", "--quiet", f"{base}^{{commit}}"], cwd=ROOT,
                   stdout=subprocess.DEVNULL, check=True)
    # The prefixes are given, as a user's diff.noprefix or diff.mnemonicPrefix would change them.
    diff = subprocess.run(["git", "diff", base, "--unified=0", "--no-color", "--no-ext-diff", "--src-prefix=a/",
                           "--dst-prefix=b/", "--", *LIBRARY_DIRS], cwd=ROOT, capture_output=True, text=True,
                          check=True).stdout
    unit = None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            unit = line[6:] if line.startswith("+++ b/") else None
        elif line.startswith("@@") and unit:
            start, _, count = re.match(r"@@ -\S+ \+(\d+)(,(\d+))?", line).groups()
            count = 1 if count is None else int(count)
            changed.setdefault(unit, set()).update(range(int(start), int(start) + count))
    untracked = subprocess.run(["git", "ls-files", "--others", "--exclude-standard", "--", *LIBRARY_DIRS],
                               cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    for unit in untracked:
        changed[unit] = set(range(1, (ROOT / unit).read_text().count("\n") + 2))
    return changed


# ---------------------------------------------------------------- the report

def report_status(outcome, killer):
    """The mutation-testing-report-schema status of an outcome, and the reason to show with it."""
    if outcome == "killed":
        return ("Timeout" if "timed out" in killer else "Killed"), killer
    if outcome.startswith("survived (equivalent: "):
        return "Ignored", outcome[len("survived ("):-1]
    if outcome == "survived":
        return "Survived", "no test failed: add one that kills it, or list it as equivalent"
    if outcome == "not compiled":
        return "CompileError", "its copy of the unit does not compile"
    return "RuntimeError", outcome  # a switching fault: the run itself is wrong about it


def position(text, offset):
    """{line, column} (both from 1) of a character offset of the text."""
    return {"line": text.count("\n", 0, offset) + 1, "column": offset - text.rfind("\n", 0, offset)}


def write_report(results, killers, numbers, page_script):
    """Writes the mutants tried, in the mutation-testing-report-schema format (version 1), to
    REPORT and, with mutation-testing-elements' bundle, as a page of their own to PAGE."""
    files = {}
    for mutant, outcome, _ in results:
        if mutant.path not in files:
            files[mutant.path] = {"language": "c", "source": (ROOT / mutant.path).read_text(), "mutants": []}
        text = files[mutant.path]["source"]
        status, reason = report_status(outcome, killers.get(mutant.key) or "")
        files[mutant.path]["mutants"].append({
            "id": f"{mutant.path}:{numbers[mutant.key]}",
            "mutatorName": mutant.mutation,
            "description": f"{mutant.function}: {mutant.mutation} in `{mutant.source_line}`",
            "replacement": mutant.replacement,
            "location": {"start": position(text, mutant.start), "end": position(text, mutant.end)},
            "status": status,
            "statusReason": reason,
        })
    report = {"schemaVersion": "1", "thresholds": {"high": 100, "low": 95}, "projectRoot": str(ROOT),
              "files": files}
    REPORT.write_text(json.dumps(report, indent=1) + "\n")
    if page_script:
        # One file, the bundle and the report inlined, that a browser opens offline; "</" in the
        # report's texts cannot end its script element.
        data = json.dumps(report).replace("</", "<\\/")
        PAGE.write_text(f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Mutation testing of the library units</title>
<script>{page_script.read_text()}</script>
</head>
<body>
<mutation-test-report-app title-postfix="the library units"></mutation-test-report-app>
<script>document.querySelector("mutation-test-report-app").report = {data};</script>
</body>
</html>
""")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--changed", nargs="?", const="HEAD", metavar="BASE",
                        help="only the mutants on library lines that differ from the commit BASE (default: HEAD), "
                             "staged or not")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)),
                        help="entries run side by side, and the build's jobs (default: the CPUs it may use)")
    parser.add_argument("--only", default="", help="run only the mutants whose 'file:line: function' contains TEXT")
    parser.add_argument("--list", action="store_true", help="list the mutants without running them")
    parser.add_argument("--equivalents", type=pathlib.Path, default=EQUIVALENTS, metavar="FILE",
                        help=f"the reviewed list of equivalent mutants (default: {shown(EQUIVALENTS)})")
    parser.add_argument("--canary-expected", type=pathlib.Path, default=CANARY_EXPECTED, metavar="FILE",
                        help=f"the mutants that {CANARY} must yield (default: {shown(CANARY_EXPECTED)})")
    parser.add_argument("--page-script", type=pathlib.Path, metavar="FILE",
                        help=f"mutation-testing-elements' bundle, to show the report in {shown(PAGE)}")
    args = parser.parse_args()
    if args.jobs < 1:
        parser.error("--jobs takes a number of at least 1")
    if not args.list:  # a log of an earlier run must not pass for this one's
        for path in (LOG, PARTIAL_LOG, REPORT, PAGE):
            path.unlink(missing_ok=True)

    describe = lambda m: f"{m.path}:{m.line}: {m.function}: {m.mutation} in `{m.source_line}`"
    started = time.monotonic()
    clock_t_names = clock_names(path.read_text() for path in library_sources())

    differences = check_canary(args.canary_expected)
    if differences:
        print(f"error: the mutation canary {CANARY} does not yield the mutants that "
              f"{shown(args.canary_expected)} lists: the generator has changed")
        for difference in differences:
            print("  " + difference)
        return 2

    try:
        changed = changed_lines(args.changed) if args.changed else None
    except (OSError, subprocess.CalledProcessError):
        print(f"error: --changed compares the working tree with the commit {args.changed}: it needs git and a "
              "checkout where that names a commit")
        return 2
    if changed is not None and not any(changed.get(unit) for unit in changed if unit.endswith(".c")):
        print(f"No line of a library unit differs from {args.changed}: no mutant to try.")
        return 0
    sources = [p.relative_to(ROOT).as_posix() for p in library_sources()]
    all_mutants = [m for unit in sources if unit.endswith(".c") for m in find_mutants(unit, clock_t_names)]
    units_of = {}
    for mutant in all_mutants:
        units_of.setdefault(mutant.function, set()).add(mutant.path)
    shared = {function: sorted(units) for function, units in units_of.items() if len(units) > 1}
    if shared:  # the reviewed file names a mutant by its function alone
        sys.exit(f"error: functions defined in more than one library unit: {shared}")
    numbers = numbering(all_mutants)
    skipped = set()  # mutants whose copies do not compile: counted apart, left out of the build
    while True:
        by_unit = {}
        for mutant in all_mutants:
            if mutant.key not in skipped:
                by_unit.setdefault(mutant.path, []).append(mutant)
        probed = write_schemata(by_unit, numbers)
        built, output = configure_and_build(args.jobs)
        if built:
            break
        newly = [m for m in uncompiled(output, all_mutants, numbers) if m.key not in skipped]
        if not newly:
            print(f"error: the {PRESET} build fails with no mutant to blame (log: {BUILD_LOG.relative_to(ROOT)}):\n"
                  f"{output[-3000:]}")
            return 2
        skipped.update(m.key for m in newly)
    units = compiled_units()
    for unit in sources:
        if unit.endswith(".c") and unit not in units:
            print(f"note: no target of the {PRESET} preset compiles {unit}; it is not mutated")
    mutants = [m for m in all_mutants if m.path in units and args.only in f"{m.path}:{m.line}: {m.function}"]
    if changed is not None:
        texts = {unit: (ROOT / unit).read_text() for unit in changed if unit.endswith(".c")}
        spanned = lambda m: set(range(m.line, m.line + texts[m.path].count("\n", m.start, m.end) + 1))
        mutants = [m for m in mutants if m.path in texts and changed[m.path] & spanned(m)]
        if not mutants:
            count = sum(len(changed[unit]) for unit in texts)
            print(f"{count} changed line{'s' if count > 1 else ''} of the library units, none with a mutant: "
                  "no mutant to try.")
            return 0
    if args.list:
        print("\n".join(describe(m) for m in mutants))
        print(f"{len(mutants)} mutants")
        return 0
    if not mutants:
        print(f"error: no mutant matches --only {args.only!r}")
        return 2
    equivalents = read_equivalents(args.equivalents)

    entries = read_entries()
    with tempfile.TemporaryDirectory(prefix="mutation-") as scratch, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        # The unmutated suite: every entry passes, and records the mutated functions it executes.
        def baseline(entry):
            probe = pathlib.Path(tempfile.mkdtemp(prefix="probe-", dir=scratch))
            passed, entry.duration, _ = run_entry(entry, {"MUTATION_PROBE": str(probe)}, BASELINE_TIMEOUT_SECONDS)
            entry.executes = frozenset(p.name for p in probe.iterdir())
            return entry, passed
        failing = [e.name for e, passed in pool.map(baseline, entries) if not passed]
        if failing:
            print(f"error: with no mutant chosen, these entries fail on the {PRESET} build; fix that first:")
            print("\n".join("  " + name for name in failing))
            return 2
        entries.sort(key=lambda e: e.duration)  # the fastest first: most mutants die in the first

        print(f"{len(mutants)} mutants in {len({m.path for m in mutants})} units, {len(entries)} entries, "
              f"{args.jobs} at a time", flush=True)

        def selection_of(mutant):
            # The entries that execute its line where that is recorded, else its function.
            where = mutant.line if mutant.line in probed[mutant.path] else mutant.function
            executing = [e for e in entries if probe_name(mutant.path, where) in e.executes]
            return executing or entries  # no entry is seen to execute it: the whole suite

        def try_one(mutant):
            selection = selection_of(mutant)
            outcome, killer, tokens = try_mutant(mutant, numbers[mutant.key], selection, scratch)
            problem = None
            own = {token(mutant), token(mutant) + "-line"}
            line_recorded = mutant.line in probed[mutant.path] and selection is not entries
            if tokens - own:
                problem = "another mutant's copy ran: the switch numbers are wrong"
            elif token(mutant) not in tokens and selection is not entries:
                problem = "its copy never ran, though the selected entries execute it"
            elif outcome == "survived" and line_recorded and token(mutant) + "-line" not in tokens:
                problem = "its line never ran, though the selected entries execute it"
            if outcome == "survived" and not problem and mutant.key not in equivalents and selection is not entries:
                rest = [e for e in entries if e not in selection]
                outcome_rest, killer_rest, _ = try_mutant(mutant, numbers[mutant.key], rest, scratch)
                if outcome_rest == "killed":
                    problem = f"the selection skipped {killer_rest.split(' (')[0]}, which kills it"
            return mutant, outcome, killer, problem

        results = []
        killers = {}
        LOG.parent.mkdir(exist_ok=True)
        print(f"each mutant's outcome: {shown(LOG)} once the run ends ({shown(PARTIAL_LOG)} until then)", flush=True)
        progress_shown = time.monotonic()
        with PARTIAL_LOG.open("w") as log:
            for mutant in all_mutants:
                if mutant.key in skipped and mutant in mutants:
                    results.append((mutant, "not compiled", None))
                    print(f"{describe(mutant)}: not compiled", file=log, flush=True)
                    print(f"{describe(mutant)}: not compiled", flush=True)
            for mutant, outcome, killer, problem in pool.map(try_one, [m for m in mutants if m.key not in skipped]):
                if problem:
                    outcome = "switching fault: " + problem
                elif outcome == "survived" and mutant.key in equivalents:
                    outcome = "survived (equivalent: " + equivalents[mutant.key] + ")"
                by = f" by {killer}" if killer else ""
                print(f"{describe(mutant)}: {outcome}{by}", file=log, flush=True)
                results.append((mutant, outcome, problem))
                killers[mutant.key] = killer
                if outcome == "survived" or problem:
                    print(f"{describe(mutant)}: {outcome}", flush=True)
                if time.monotonic() - progress_shown >= PROGRESS_SECONDS:
                    progress_shown = time.monotonic()
                    killed = sum(1 for _, o, _ in results if o == "killed")
                    print(f"{len(results)} of {len(mutants)} mutants tried, {killed} killed", flush=True)
        PARTIAL_LOG.replace(LOG)  # every outcome is in: the log is whole
    write_report(results, killers, numbers, args.page_script)

    count = lambda outcome: sum(1 for _, o, _ in results if o.startswith(outcome))
    where = f"{shown(REPORT)}" + (f", shown in {shown(PAGE)}" if args.page_script else "")
    print(f"the report of every mutant tried: {where}")
    unlisted = [m for m, o, _ in results if o == "survived"]
    faults = [(m, p) for m, _, p in results if p]
    listed_but_killed = [m for m, o, _ in results if o == "killed" and m.key in equivalents]
    print(f"\n{len(results)} mutants: {count('killed')} killed, {count('survived (equivalent')} equivalent, "
          f"{len(unlisted)} survived unlisted, {count('not compiled')} not compiled "
          f"({time.monotonic() - started:.1f} s)")
    for mutant in listed_but_killed:
        print(f"note: listed as equivalent but killed, remove it from {args.equivalents.name}: {describe(mutant)}")
    if not args.only and not args.changed:
        keys = {m.key for m in mutants}
        for key in equivalents:
            if key not in keys:
                print(f"note: {args.equivalents.name} lists a mutant that no longer exists: {' | '.join(key)}")
    if faults:
        for mutant, problem in faults:
            print(f"error: {describe(mutant)}: {problem}")
        print(f"The mutation run FAILED: the mutant schemata or the selection of entries is wrong "
              f"for {len(faults)} mutant{'s' if len(faults) > 1 else ''}.")
        return 2
    if unlisted:
        if args.changed:
            print("Survivors on the changed lines:")
            for mutant in unlisted:
                print(f"  {mutant.path}:{mutant.line}: {mutant.source_line}\n    survives: {mutant.mutation} "
                      f"(in {mutant.function})")
        print("Survivors: add a test that kills each, or list it with its reason in " + shown(args.equivalents))
        for mutant in unlisted:
            print("  " + " | ".join(mutant.key))
        survivors = f"{len(unlisted)} mutant survived" if len(unlisted) == 1 else f"{len(unlisted)} mutants survived"
        functions = list(dict.fromkeys(m.function for m in unlisted))
        print(f"The mutation run FAILED: {survivors} that {args.equivalents.name} does not list, "
              f"in {', '.join(functions[:-1]) + ' and ' if len(functions) > 1 else ''}{functions[-1]}.")
        return 1
    print("The mutation run passed: every mutant was killed or is listed as equivalent.")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        with CHILDREN_GUARD:
            left = list(CHILDREN)
        for process in left:  # started by the main thread, if any; the workers end their own
            finish(process)
        outcomes = ""
        if PARTIAL_LOG.is_file():
            with PARTIAL_LOG.open("a") as log:
                print("INCOMPLETE: the run was interrupted here; the mutants not listed were not tried", file=log)
            outcomes = f" (the outcomes so far: {shown(PARTIAL_LOG)})"
        print(f"The mutation run was interrupted: no verdict{outcomes}.", flush=True)
        sys.exit(130)
