#!/usr/bin/env python3
"""The judge of a test program's outcome: what a complete run of each kind of program shows, and
the reading of the framework's report that tells it. `./project run`, the valgrind lane and the
program checks (check_programs.py) all judge through this module.

usage: judge.py [--run NAME KIND ANSWER STATUS OUTPUT]...

Prints one summary line per run ("NAME  WHAT, exit status STATUS: expected — WHY" or
"...: UNEXPECTED") under a heading; its exit status is 4 when an outcome is unexpected. KIND is a kind
of program (a key of KINDS), ANSWER what its command line must get: "report" (a run of its tests)
or "usage" (the framework refuses the command line), STATUS the exit status as a shell reports
it (128 + n: killed by signal n), OUTPUT a file holding what the program printed. The recorded
outputs of faulted programs that it must judge UNEXPECTED, each for its own reason, are rows of
tests/self_checks.tsv (lane run), which `./project run` feeds it first.
"""
import re
import sys

# The one test whose outcome depends on the processor clock.
CLOCK_TEST = "find_event_broken"


class Kind:
    """What a complete run of one kind of program shows: its tests (None: not counted here), the
    tests it may fail and why, and why a run that fails none of those is expected (if it needs
    saying). A kind that runs no tests (barerunner) reports a run of zero tests."""

    def __init__(self, group=None, tests=None, may_fail=None, when_all_pass="", runs_tests=True):
        self.group = group
        self.tests = tests
        self.may_fail = may_fail or {}
        self.when_all_pass = when_all_pass
        self.runs_tests = runs_tests

    def exit_statuses(self):
        """The exit statuses of a complete run: the number of failed tests, of those that may fail;
        a run of zero tests counts as one failure."""
        return set(range(len(self.may_fail) + 1)) if self.runs_tests else {1}


LIST_TESTS = frozenset({
    "initial_size_is_0",
    "find_with_function",
    "last_found_correctly",
    "adding_increments_size",
    "can_iterate_over_list",
    "open_up_opaque_structure",
    "auto_releases_memory_with_function_pointer",
})
SCHEDULER = Kind("Scheduler_tests", frozenset({"find_added_event", CLOCK_TEST}),
                 may_fail={CLOCK_TEST: f"{CLOCK_TEST} depends on the clock and fails on Linux"},
                 when_all_pass=f"{CLOCK_TEST} passed: the clock did not tick during it")
# The kinds of program; tests/programs.tsv gives each test program its kind.
KINDS = {
    "listrunner": Kind("linked_list", LIST_TESTS),
    "schedrunner": SCHEDULER,
    "schedrunner_orig": SCHEDULER,
    "barerunner": Kind(runs_tests=False),
    "library_tests": Kind(),
    "library_tests_plain": Kind(),
    # A fixture program whose tests all pass, built to carry one fault that only a checker sees.
    "canary": Kind(),
}

# What barerunner's command line gets: the framework's answer to the unknown option, and to any
# other command line.
WHY_ZERO_TESTS = "CppUTest 4.0 reports a run of zero tests as an error"
WHY_USAGE = "the framework prints its usage for an option it does not know"

# One entry of the framework's verbose report: the test's name, whatever the test and the
# framework printed while it ran, and its timing.
ENTRY = re.compile(r"^TEST\((\w+), (\w+)\)(.*?) - \d+ ms$", re.MULTILINE | re.DOTALL)
FAILURE = re.compile(r"error: Failure in TEST\((\w+), (\w+)\)")
SUMMARY = re.compile(r"^(OK|Errors) \((?:(\d+) failures, )?(?:ran nothing, )?(\d+) tests, (\d+) ran, .*\)$",
                     re.MULTILINE)
# The framework's usage text starts with a line "usage [-h] ..." (its options vary by version).
USAGE = re.compile(r"^usage ", re.MULTILINE)


class Report:
    """What a program printed, read as the framework's report. `summary` is None when the run
    did not get as far as the closing line."""

    def __init__(self, output):
        self.output = output
        self.entries = ENTRY.findall(output)
        self.failed_tests = {name for _, name in FAILURE.findall(output)}
        found = SUMMARY.findall(output)
        self.summary = found[-1] if found else None
        self.failures = int(self.summary[1] or 0) if self.summary else 0
        self.tests = int(self.summary[2]) if self.summary else 0
        self.tests_ran = int(self.summary[3]) if self.summary else 0
        self.shows_usage = self.summary is None and USAGE.search(output) is not None

    def names(self, group):
        return {name for g, name, _ in self.entries if g == group}


class Verdict:
    """What a run showed ("7 tests, 0 failed"), whether that is the expected outcome, and why."""

    def __init__(self, what, expected, why=""):
        self.what = what
        self.expected = expected
        self.why = why

    def ruling(self):
        return f"expected{' — ' + self.why if self.why else ''}" if self.expected else "UNEXPECTED"

    def __str__(self):
        return f"{self.what}: {self.ruling()}"


def judge(kind, status, output, answer="report"):
    """The verdict on one run of a program of `kind` (a key of KINDS) that ended with `status`
    (negative: killed by that signal) after printing `output`; `answer` is "usage" for a command
    line the framework must refuse."""
    expected = KINDS[kind]
    report = Report(output)
    if status < 0:
        return Verdict(f"killed by signal {-status}", False)
    if answer == "usage":
        what = "usage text" if report.shows_usage else "a test report" if report.summary else "no usage text"
        return Verdict(what, report.shows_usage and status == 1, WHY_USAGE)
    if report.summary is None:
        return Verdict("no closing report line (it did not run to its end)", False)
    if not expected.runs_tests:
        zero = report.tests == report.tests_ran == 0 and not report.entries
        return Verdict(f"{report.tests} tests", zero and status == 1, WHY_ZERO_TESTS)
    failed = sorted(report.failed_tests)
    what = f"{report.tests} tests, {len(failed)} failed" + (f" ({', '.join(failed)})" if failed else "")
    complete = report.tests_ran > 0 and (expected.tests is None or (
        report.tests == report.tests_ran == len(expected.tests) and report.names(expected.group) == expected.tests))
    counted = status == report.failures == len(failed)
    allowed = set(failed) <= set(expected.may_fail)
    if not (complete and counted and allowed):
        return Verdict(what, False)
    return Verdict(what, True, "; ".join(expected.may_fail[name] for name in failed) or expected.when_all_pass)


def shell_status(status):
    """A shell's exit status (128 + n: killed by signal n) as judge() takes it."""
    return 128 - status if status > 128 else status


def summary_line(name, status, verdict):
    return f"{name:<17} {verdict.what}, exit status {status}: {verdict.ruling()}"


# The exit status of main() when an outcome is unexpected (Python itself ends with 1 on an
# error, argparse with 2).
UNEXPECTED = 4


def main():
    import argparse  # only here: the program checks import this module and need no command line

    sys.stdout.reconfigure(encoding="utf-8")  # the verdicts' dash, whatever the locale says
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--run", nargs=5, action="append", default=[], metavar=("NAME", "KIND", "ANSWER", "STATUS",
                                                                                 "OUTPUT"))
    args = parser.parse_args()
    for name, kind, answer, status, _ in args.run:
        if kind not in KINDS or answer not in ("report", "usage") or not status.isdigit():
            parser.error(f"--run {name}: KIND is one of {sorted(KINDS)}, ANSWER report or usage, STATUS a number")
    outcome = 0
    if args.run:
        print("\n========== summary ==========")
    for name, kind, answer, status, output in args.run:
        with open(output, encoding="utf-8", errors="replace") as file:
            verdict = judge(kind, shell_status(int(status)), file.read(), answer)
        print(summary_line(name, status, verdict))
        if not verdict.expected:
            outcome = UNEXPECTED
    return outcome


if __name__ == "__main__":
    sys.exit(main())
