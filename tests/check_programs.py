#!/usr/bin/env python3
"""Checks the test programs as a user sees them: each is started as its own process, and its
report, exit status and coverage data files are checked.

usage: check_programs.py CHECK PROGRAM [OTHER_PROGRAM] [--build-dir DIR] [--emulator CMD]

PROGRAM is the executable; --build-dir is its CMake binary directory, where coverage data
lands; --emulator (a ;-separated command, as CMake writes lists) runs cross-built programs.
"""
import argparse
import pathlib
import re
import subprocess
import sys

LIST_TESTS = {
    "initial_size_is_0",
    "find_with_function",
    "last_found_correctly",
    "adding_increments_size",
    "can_iterate_over_list",
    "open_up_opaque_structure",
    "auto_releases_memory_with_function_pointer",
}
SCHEDULER_TESTS = {"find_added_event", "find_event_broken"}

LIST_UNITS = {"RunAllTests.cpp", "linked_list_tests.cpp", "linked_list.c"}
SCHEDULER_UNITS = {"RunAllTests.cpp", "Scheduler_tests.cpp", "Date.c", "DayTime.c", "Event.c",
                   "Mail.c", "Scheduler.c", "linked_list.c"}

# One entry of the framework's verbose report: the test's name, whatever the test and the
# framework printed while it ran, and its timing.
ENTRY = re.compile(r"^TEST\((\w+), (\w+)\)(.*?) - \d+ ms$", re.MULTILINE | re.DOTALL)
SUMMARY = re.compile(r"^(OK|Errors) \((?:(\d+) failures, )?(?:ran nothing, )?(\d+) tests, (\d+) ran, .*\)$",
                     re.MULTILINE)
NO_TESTS_RAN = (
    "\nErrors (ran nothing, 0 tests, 0 ran, 0 checks, 0 ignored, 0 filtered out, {ms} ms)\n"
    "Note: test run failed because no tests were run or ignored. Assuming something went wrong. "
    "This often happens because of linking errors or typos in test filter.\n\n")
USAGE = (
    "use -h for more extensive help\n"
    "usage [-h] [-v] [-vv] [-c] [-p] [-lg] [-ln] [-ri] [-r#]\n"
    "      [-g|sg|xg|xsg groupName]... [-n|sn|xn|xsn testName]... [-t groupName.testName]...\n"
    "      [-b] [-s [randomizerSeed>0]] [\"TEST(groupName, testName)\"]... [-o{normal, junit, teamcity}]"
    " [-k packageName]\n")


TIMEOUT_SECONDS = 120


class CheckFailed(Exception):
    pass


def as_text(raw):
    """A program's output as text, with Windows line ends made plain."""
    return raw.decode("utf-8", "replace").replace("\r\n", "\n")


def expect(condition, message, output=None):
    if not condition:
        if output is not None:
            message += "\n--- program output ---\n" + output
        raise CheckFailed(message)


class Program:
    def __init__(self, path, build_dir, emulator):
        self.path = path
        self.build_dir = pathlib.Path(build_dir) if build_dir else None
        self.emulator = emulator

    def run(self, *args):
        """Runs the program with `args`; returns (exit status, standard output as text)."""
        done = subprocess.run(self.emulator + [self.path, *args], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=TIMEOUT_SECONDS)
        return done.returncode, as_text(done.stdout)

    def coverage_files(self, pattern):
        return {path.name for path in self.build_dir.rglob(pattern)} if self.build_dir else set()

    def expect_coverage_data(self, units, what=""):
        """Every unit in `units` left its coverage data file."""
        missing = {unit + ".gcda" for unit in units} - self.coverage_files("*.gcda")
        expect(not missing, f"{what}no coverage data for {sorted(missing)}")

    def remove_coverage_data(self):
        if self.build_dir:
            for path in self.build_dir.rglob("*.gcda"):
                path.unlink()


class Report:
    """The parts of a verbose report that the checks rest on."""

    def __init__(self, status, output):
        self.status = status
        self.output = output
        self.entries = [(group, name, body) for group, name, body in ENTRY.findall(output)]
        summary = SUMMARY.search(output)
        expect(summary is not None, "no summary line in the report", output)
        self.failures = int(summary.group(2) or 0)
        self.tests_ran = int(summary.group(4))

    def names(self, group):
        return {name for g, name, _ in self.entries if g == group}

    def failed(self):
        return {name for _, name, body in self.entries if "error: Failure in TEST(" in body}

    def body(self, name):
        return next(body for _, n, body in self.entries if n == name)

    def expect_no_leak(self):
        expect("Memory leak" not in self.output and "leak(s)" not in self.output, "a leak was reported",
               self.output)

    def expect_status_counts_failures(self):
        expect(self.status == self.failures,
               f"exit status {self.status} but the summary counts {self.failures} failures", self.output)


def check_listrunner(program, arguments=()):
    """All seven list tests run in verbose form and pass, whatever the command line."""
    program.remove_coverage_data()
    report = Report(*program.run(*arguments))
    expect(report.names("linked_list") == LIST_TESTS and len(report.entries) == 7,
           f"with arguments {list(arguments)}: expected the seven list tests in verbose form", report.output)
    expect(report.failed() == set() and report.status == 0 and report.tests_ran == 7,
           f"with arguments {list(arguments)}: expected all seven tests to pass, exit status 0", report.output)
    report.expect_no_leak()
    program.expect_coverage_data(LIST_UNITS)


SCHEDULER_ENTRY_LINES = re.compile(
    r"\A\n\.\.\.Event at: (-?\d+) added\.\.\."
    r"\n\.\.\.Sending Mail To: [^\s@]+@example\.com---Body: \t'\.\.\.Event Notification: (-?\d+) - 14:00\.\.\.'\.\.\."
    r"(.*)\Z", re.DOTALL)


def scheduler_report(program):
    """Runs a scheduler test program and checks what does not depend on the clock."""
    program.remove_coverage_data()
    report = Report(*program.run())
    expect(report.names("Scheduler_tests") == SCHEDULER_TESTS and len(report.entries) == 2,
           "expected the two scheduler tests in verbose form", report.output)
    for _, name, body in report.entries:
        lines = SCHEDULER_ENTRY_LINES.match(body)
        expect(lines is not None, f"{name}: expected the announcement and the mail line before the timing",
               report.output)
        expect(lines.group(1) == lines.group(2), f"{name}: the notice names another tick than the announcement",
               report.output)
        rest = lines.group(3)
        expect(rest == "" or name == "find_event_broken", f"{name}: unexpected failure", report.output)
        if rest:
            expect("error: Failure in TEST(Scheduler_tests, find_event_broken)\n\tCHECK(1 == size) failed" in rest,
                   "find_event_broken failed with another message than the condition \"1 == size\"", report.output)
    report.expect_no_leak()
    report.expect_status_counts_failures()
    program.expect_coverage_data(SCHEDULER_UNITS)
    return report


def normalised(report):
    """The report with tick counts, timings and the clock-dependent outcome taken out."""
    text = report.output
    text = re.sub(r"(\.\.\.'\.\.\.)\n[^\n]*error: Failure in TEST\(Scheduler_tests, find_event_broken\)"
                  r"\n\tCHECK\(1 == size\) failed\n\n", r"\1", text)
    text = SUMMARY.sub("<summary>", text)
    return re.sub(r"-?\d+", "<n>", text)


def check_same_report(first, second):
    """The two scheduler programs print the same report but for the clock."""
    one, other = scheduler_report(first), scheduler_report(second)
    expect(normalised(one) == normalised(other),
           "the two programs' reports differ:\n" + one.output + "\n--- and ---\n" + other.output)


def expect_zero_test_run(output, what):
    """The framework's report of a run in which no test ran (its timing aside)."""
    ms = re.search(r"filtered out, (\d+) ms\)", output)
    expect(ms is not None and output == NO_TESTS_RAN.format(ms=ms.group(1)), f"{what}: expected a run of zero tests",
           output)


def expect_usage_text(output, what):
    expect(output == USAGE, f"{what}: expected the framework's usage text", output)


def check_barerunner(program):
    """The framework alone: a run of zero tests, normal and verbose, and its usage text."""
    for arguments in ([], ["-v"]):
        status, output = program.run(*arguments)
        expect_zero_test_run(output, f"with arguments {arguments}")
        expect(status == 1, f"with arguments {arguments}: a run of nothing exits with 1, not {status}", output)
    status, output = program.run("-x")
    expect_usage_text(output, "unknown option")
    expect(status == 1, f"unknown option: expected status 1, got {status}", output)
    expect(not program.coverage_files("*.gc*"), "barerunner must not be instrumented")


def check_fault(program, failing, status):
    """A faulted list library: exactly the tests in `failing` fail, with their condition texts."""
    report = Report(*program.run())
    expect(report.names("linked_list") == LIST_TESTS, "expected the seven list tests", report.output)
    expect(report.failed() == set(failing),
           f"expected exactly {sorted(failing)} to fail, got {sorted(report.failed())}", report.output)
    for name, condition in failing.items():
        expect(condition in report.body(name), f"{name}: expected the failure message {condition!r}", report.output)
    expect(report.status == status, f"expected exit status {status}, got {report.status}", report.output)


CHECKS = {
    "listrunner": lambda p, _: check_listrunner(p),
    "listrunner-unknown-options": lambda p, _: [check_listrunner(p, args) for args in (["-x"], ["-g", "nothing"])],
    "schedrunner": lambda p, _: scheduler_report(p),
    "same-report": check_same_report,
    "barerunner": lambda p, _: check_barerunner(p),
    "fault-size-counts-head": lambda p, _: check_fault(p, {
        "initial_size_is_0": "CHECK(0 == linked_list_size(list)) failed",
        "adding_increments_size": "CHECK(1 == linked_list_size(list)) failed"}, status=2),
    "fault-link-before-payload": lambda p, _: check_fault(p, {
        "open_up_opaque_structure": "expected <hello>\n\tbut was  <(null)>"}, status=1),
}


def outcome(name, check):
    """Runs `check` and prints its outcome in the words ctest looks for; returns the exit status."""
    try:
        check()
    except CheckFailed as failure:
        print(f"FAILED {name}: {failure}")
        return 1
    print(f"passed {name}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("program")
    parser.add_argument("other_program", nargs="?")
    parser.add_argument("--build-dir", help="the program's build directory (coverage data)")
    parser.add_argument("--other-build-dir")
    parser.add_argument("--emulator", default="", help="command that runs the program (;-separated)")
    args = parser.parse_intermixed_args()
    emulator = [part for part in args.emulator.split(";") if part]
    program = Program(args.program, args.build_dir, emulator)
    other = Program(args.other_program, args.other_build_dir, emulator) if args.other_program else None
    return outcome(args.check, lambda: CHECKS[args.check](program, other))

if __name__ == "__main__":
    sys.exit(main())
