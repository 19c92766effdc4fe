#!/usr/bin/env python3
"""Checks the test programs as a user sees them: each is started as its own process, and its
report, exit status and coverage data files are checked.

usage: check_programs.py CHECK[,CHECK...] PROGRAM [--kind KIND] [--objects FILE]
           [--other PROGRAM] [--fault NAME]
           [--emulator CMD] [--checker-status N] [--timeout SECONDS]

The checks run one after another in one process, each printing "passed" or "FAILED" with its
name. PROGRAM is the executable; --objects names a file listing its object files, one a line, as
the build links them: beside each lie its unit's coverage notes and the coverage data a run
writes (other files in those folders, such as a kept build's objects of a renamed unit, are not
the program's); --emulator
(a ;-separated command, as CMake writes lists) runs the program: a cross-built program's
emulator, or a checker such as valgrind. --kind names the kind of program (listrunner,
schedrunner, ...: a key of judge.KINDS, where the outcome a run of each kind must show is
written), for the checks that judge a run by it. The runs of the --other program, the second
of a check that compares two, send their coverage data out of the build tree.
"""
import json
import os
import re
import select
import sys
import time

import judge
from judge import CLOCK_TEST, KINDS

# The texts of the programs' own output that the checks read.
CLOCK_TEST_FAILURE = f"error: Failure in TEST(Scheduler_tests, {CLOCK_TEST})\n\tCHECK(1 == size) failed"

# The planted faults of listrunner: what each changes, and which tests it fails with which text.
FAULTS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "faults.json")

# The odd command lines: what is passed, and what barerunner, which hands its command line to the
# framework, gets: a run of zero tests ("report") or the framework's usage text ("usage"). None
# stands for an empty argument vector, without even a program name.
COMMAND_LINES = [
    ("an empty argument vector", None, "report"),
    ("a thousand arguments", ["-v"] * 1000, "report"),
    ("a 100 kB group name", ["-g", "g" * 100_000], "report"),
    ("a 100 kB unknown option", ["-" + "x" * 100_000], "usage"),
    ("a group name that is not UTF-8", [b"-g", b"\xff\xfe\x80(\xc3"], "report"),
    ("an unknown option that is not UTF-8", [b"-\xff"], "usage"),
    ("an option missing its value", ["-g"], "report"),
    ("an unknown option", ["-x"], "usage"),
    ("an unknown long option after a known one", ["-v", "--no-such-option"], "usage"),
]

# Windows starts no program whose command line is longer than 32,767 characters, so a Windows
# program gets the long arguments cut to this length.
WINDOWS_LONGEST_ARGUMENT = 30_000

# Ways to leave a program nowhere to write: (what, how standard output is set up).
NO_OUTPUT = [("standard output to /dev/full", "full"), ("standard output closed", "closed")]

# The kind of program that runs no tests: the framework's answer to its command line is checked.
BARERUNNER = "barerunner"


# Environment variables that send the coverage runtime's data files somewhere else.
COVERAGE_REDIRECTS = ("GCOV_PREFIX", "GCOV_PREFIX_STRIP")

DEFAULT_TIMEOUT_SECONDS = 120


class CheckFailed(Exception):
    pass


def as_text(raw):
    """A program's output as text, with Windows line ends made plain."""
    return raw.decode("utf-8", "replace").replace("\r\n", "\n") if raw else ""


def expect(condition, message, output=None):
    if not condition:
        if output is not None:
            message += "\n--- program output ---\n" + output
        raise CheckFailed(message)


def read_lines(path):
    """The lines of a text file that are not empty."""
    with open(path, encoding="utf-8") as lines:
        return [line for line in lines.read().splitlines() if line]


def beside(path, suffix):
    """The file beside `path` that differs from it in its last suffix (an object's coverage files)."""
    return os.path.splitext(path)[0] + suffix


def stem(path):
    """A file's name without its last suffix (an object's unit: "Date.c" of "Date.c.o")."""
    return os.path.splitext(os.path.basename(path))[0]


def describe_status(status):
    return f"was killed by signal {-status}" if status < 0 else f"exit status {status}"


def exec_without_arguments(path, environment):
    """Replaces this process with `path` given an empty argument vector, which Python's own exec
    functions refuse, and `environment`. Linux since 5.18 hands such a program the vector {""}."""
    import ctypes  # here: only this check needs it, and its import costs every other entry's start

    libc = ctypes.CDLL(None, use_errno=True)
    empty = (ctypes.c_char_p * 1)(None)
    pairs = [os.fsencode(f"{name}={value}") for name, value in environment.items()]
    variables = (ctypes.c_char_p * (len(pairs) + 1))(*pairs, None)
    libc.execve(os.fsencode(path), empty, variables)


def start(command, environment, actions, empty_arguments):
    """Starts `command` with `environment` and the standard streams set up by `actions` (those of
    os.posix_spawn); returns its process id. An empty argument vector (`empty_arguments`) takes a
    fork and the C library's own execve."""
    if not empty_arguments:
        return os.posix_spawnp(command[0], command, environment, file_actions=actions)
    pid = os.fork()
    if pid == 0:
        try:
            for action, fd, *rest in actions:  # in the child, what posix_spawn would do
                if action == os.POSIX_SPAWN_DUP2:
                    os.dup2(fd, rest[0])
                elif action == os.POSIX_SPAWN_OPEN:
                    os.dup2(os.open(rest[0], rest[1], rest[2]), fd)
                else:
                    os.close(fd)
            exec_without_arguments(command[0], environment)
        finally:
            os._exit(127)
    return pid


def finish(pid, readers, timeout):
    """Reads the pipes `readers` to their ends and waits for the process `pid` to end, at most
    `timeout` seconds in all (then kills it and returns None); returns its exit status (negative:
    the signal that ended it) and what each pipe gave, in order."""
    deadline = time.monotonic() + timeout
    given = {fd: [] for fd in readers}
    ended = os.pidfd_open(pid)  # readable once the process has ended
    poller = select.poll()
    for fd in (*readers, ended):
        poller.register(fd, select.POLLIN)
    waiting = {*readers, ended}
    try:
        while waiting:
            left = deadline - time.monotonic()
            if left <= 0:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
                return None
            for fd, _ in poller.poll(int(left * 1000) + 1):
                chunk = os.read(fd, 1 << 16) if fd != ended else b""
                if chunk:
                    given[fd].append(chunk)
                else:
                    poller.unregister(fd)
                    waiting.discard(fd)
        status = os.waitpid(pid, 0)[1]
        return os.waitstatus_to_exitcode(status), [b"".join(given[fd]) for fd in readers]
    finally:
        for fd in (*readers, ended):
            os.close(fd)


class Run:
    """One finished run: its exit status (negative: the signal that ended it), its standard
    output (with standard error merged in, unless the run kept it apart) and standard error."""

    def __init__(self, status, output, errors=""):
        self.status = status
        self.output = output
        self.errors = errors

    def everything(self):
        return self.output + ("\n--- standard error ---\n" + self.errors if self.errors else "")


class Program:
    def __init__(self, path, objects_file, emulator, timeout, kind=None):
        self.path = path
        self.objects_file = objects_file
        self.objects = read_lines(objects_file) if objects_file else []
        self.emulator = emulator
        self.timeout = timeout
        self.kind = kind
        self.name = os.path.basename(path)
        self.environment = os.environ  # the checks' own, unless the coverage data is sent aside
        # A data file older than its unit's notes is of an earlier compile of the unit: the
        # coverage runtime would refuse to merge a run's counts into it, and say so on the
        # program's standard error.
        for notes in self.coverage_files(".gcno"):
            data = notes[: -len(".gcno")] + ".gcda"
            if os.path.exists(data) and os.path.getmtime(data) < os.path.getmtime(notes):
                os.unlink(data)

    def send_coverage_data_aside(self, folder):
        """From now on, the program's runs write their coverage data into a folder of its own below
        `folder`, not into the build tree: a check that does not read the data then leaves the
        build's alone, and needs no lock against the checks that do. The data files land there by
        their file names alone (all of an object's path is stripped), so the path stays short
        however deep the checkout lies (Windows programs cannot write below 260 characters)."""
        own = os.path.join(folder, self.name)
        os.makedirs(own, exist_ok=True)
        self.environment = {**os.environ, "GCOV_PREFIX": own, "GCOV_PREFIX_STRIP": "1000"}

    def run(self, arguments=(), output="pipe", errors_apart=False):
        """Runs the program with `arguments` (None: an empty argument vector). Its standard output
        goes to a pipe that is read ("pipe"), to /dev/full ("full"), or nowhere: the descriptor is
        closed ("closed"). Standard error goes to the output's pipe, unless `errors_apart` (or
        the output is not read) gives it a pipe of its own."""
        errors_apart = errors_apart or output != "pipe"
        command = self.emulator + [self.path] + list(arguments or ())
        # Wine now and then ends a Windows program it has just started before the program prints
        # anything (seen on fresh machines in CI, never outside Wine): a Windows program that
        # printed nothing at all to a pipe runs once more, and the check says so.
        for attempt in (1, 2):
            pipes, actions = {}, []  # pipes: "output" and "errors", each (read end, write end)
            if output == "pipe":
                pipes["output"] = os.pipe()
                actions.append((os.POSIX_SPAWN_DUP2, pipes["output"][1], 1))
            elif output == "full":
                actions.append((os.POSIX_SPAWN_OPEN, 1, "/dev/full", os.O_WRONLY, 0))
            else:
                actions.append((os.POSIX_SPAWN_CLOSE, 1))
            if errors_apart:
                pipes["errors"] = os.pipe()
            actions.append((os.POSIX_SPAWN_DUP2, pipes.get("errors", pipes.get("output"))[1], 2))
            try:
                pid = start(command, self.environment, actions, arguments is None)
            except OSError as error:
                for read_end, _ in pipes.values():
                    os.close(read_end)
                raise CheckFailed(f"cannot start {self.name}: {error}") from None
            finally:
                for _, write_end in pipes.values():
                    os.close(write_end)
            done = finish(pid, [read_end for read_end, _ in pipes.values()], self.timeout)
            if done is None:
                raise CheckFailed(f"{self.name} did not end within {self.timeout} s")
            status, given = done
            given = dict(zip(pipes, given))
            written, errors = given.get("output", b""), given.get("errors", b"")
            silent = output == "pipe" and not written and not errors
            if attempt == 2 or not (silent and self.path.endswith(".exe")):
                break
            print(f"note: {self.name} printed nothing under Wine ({describe_status(status)}): run once more")
        return Run(status, as_text(written), as_text(errors))

    def report(self, arguments=()):
        return Report(self.run(arguments))

    def coverage_files(self, suffix):
        """The files of `suffix` (".gcno", ".gcda") that lie beside the program's objects."""
        return [path for path in (beside(o, suffix) for o in self.objects) if os.path.exists(path)]

    def expect_coverage_data(self, what=""):
        """Every unit the build compiled for the program is instrumented (its coverage notes lie
        beside its object file) and left its coverage data file there."""
        objects = self.objects
        expect(objects, f"{what}no object files of {self.name} listed in {self.objects_file}")
        plain = sorted(stem(unit) for unit in objects if not os.path.exists(beside(unit, ".gcno")))
        expect(not plain, f"{what}built without coverage: {plain}")
        missing = sorted(stem(unit) for unit in objects if not os.path.exists(beside(unit, ".gcda")))
        if missing:
            redirects = [f"{name}={os.environ[name]!r}" for name in COVERAGE_REDIRECTS if name in os.environ]
            hint = (f" (likely cause: {' and '.join(redirects)} set in the environment, so the coverage runtime"
                    " writes its data files elsewhere)" if redirects else "")
            raise CheckFailed(f"{what}no coverage data for {missing}{hint}")

    def remove_coverage_data(self):
        for path in self.coverage_files(".gcda"):
            os.unlink(path)


class Report(judge.Report):
    """A finished run's report, read as the judge reads it: a run that was killed or did not
    print its summary fails the check at once."""

    def __init__(self, run):
        super().__init__(run.output)
        self.status = run.status
        self.text = run.everything()
        expect(run.status >= 0, f"the program {describe_status(run.status)}", self.text)
        expect(self.summary is not None, f"no summary line in the report ({describe_status(run.status)})", self.text)

    def body(self, name):
        return next(body for _, n, body in self.entries if n == name)

    def expect_no_leak(self):
        expect("Memory leak" not in self.output and "leak(s)" not in self.output, "a leak was reported",
               self.text)

    def expect_status_counts_failures(self):
        expect(self.status == self.failures,
               f"exit status {self.status} but the summary counts {self.failures} failures", self.text)


def list_report(program, arguments=()):
    """All the list tests run in verbose form and pass, whatever the command line."""
    report = program.report(arguments)
    tests = KINDS["listrunner"].tests
    expect(report.names(KINDS["listrunner"].group) == tests and len(report.entries) == len(tests),
           f"with arguments {list(arguments)}: expected the {len(tests)} list tests in verbose form", report.text)
    expect(report.failed_tests == set() and report.status == 0 and report.tests_ran == len(tests),
           f"with arguments {list(arguments)}: expected all {len(tests)} tests to pass, exit status 0", report.text)
    report.expect_no_leak()


def check_listrunner(program, arguments=()):
    program.remove_coverage_data()
    list_report(program, arguments)
    program.expect_coverage_data()


# The console texts, as the libraries write them (console_texts.json: {field} stands for a value).
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "console_texts.json"), encoding="utf-8") as texts:
    TEXTS = json.load(texts)


def text_pattern(name, **fields):
    """A regular expression of the console text NAME, each {field} matched by fields[field]."""
    parts = re.split(r"\{(\w+)\}", TEXTS[name])  # literal, field, literal, field, ... literal
    return "".join(fields[part] if i % 2 else re.escape(part) for i, part in enumerate(parts))


# What each scheduler test prints before its timing: adding its event at 14:00 announces it and
# mails the notice; a clock tick count is captured twice, then what follows.
TICKS = r"(-?\d+)"
SCHEDULER_ENTRY_LINES = re.compile(
    r"\A" + text_pattern("announcement", ticks=TICKS)
    + text_pattern("mail_line", address=re.escape(TEXTS["notice_recipient"]),
                   message=text_pattern("notice", ticks=TICKS, slot=text_pattern("slot", hour="14")))
    + r"(.*)\Z", re.DOTALL)


def scheduler_report(program):
    """Runs a scheduler test program and checks what does not depend on the clock."""
    report = program.report()
    scheduler = KINDS["schedrunner"]
    expect(report.names(scheduler.group) == scheduler.tests and len(report.entries) == len(scheduler.tests),
           f"expected the {len(scheduler.tests)} scheduler tests in verbose form", report.text)
    for _, name, body in report.entries:
        lines = SCHEDULER_ENTRY_LINES.match(body)
        expect(lines is not None, f"{name}: expected the announcement and the mail line before the timing",
               report.text)
        expect(lines.group(1) == lines.group(2), f"{name}: the notice names another tick than the announcement",
               report.text)
        rest = lines.group(3)
        expect(rest == "" or name in scheduler.may_fail, f"{name}: unexpected failure", report.text)
        if rest:
            expect(CLOCK_TEST_FAILURE in rest,
                   f"{CLOCK_TEST} failed with another message than the condition \"1 == size\"", report.text)
    report.expect_no_leak()
    report.expect_status_counts_failures()
    return report


def check_schedrunner(program):
    program.remove_coverage_data()
    report = scheduler_report(program)
    program.expect_coverage_data()
    return report


def check_frozen_clock(program):
    """A clock that never moves: the query with a date read at test time finds the event too."""
    report = scheduler_report(program)
    ok = f"OK ({len(KINDS['schedrunner'].tests)} tests"
    expect(report.failed_tests == set() and report.status == 0 and f"\n{ok}" in report.output,
           f"with a clock that never moves all tests must pass, \"{ok}\", exit status 0", report.text)


def check_moving_clock(program):
    """A clock that moves on every reading: only the clock-dependent test fails."""
    report = scheduler_report(program)
    expect(report.failed_tests == {CLOCK_TEST} and report.status == 1,
           f"with a clock that moves on every reading only {CLOCK_TEST} must fail, exit status 1", report.text)


def normalised(report):
    """The report with tick counts, timings and the clock-dependent outcome taken out."""
    text = report.output
    text = re.sub(r"(\.\.\.'\.\.\.)\n[^\n]*" + re.escape(CLOCK_TEST_FAILURE) + r"\n\n", r"\1", text)
    text = judge.SUMMARY.sub("<summary>", text)
    return re.sub(r"-?\d+", "<n>", text)


def check_same_report(first, second):
    """The two scheduler programs print the same report but for the clock. The first is checked
    in full; the second's report only (its own entry checks its coverage data)."""
    one, other = check_schedrunner(first), scheduler_report(second)
    expect(normalised(one) == normalised(other),
           "the two programs' reports differ:\n" + one.output + "\n--- and ---\n" + other.output)


def expect_barerunner_answer(run, what, answer):
    """barerunner's answer to a command line, judged as `./project run` judges it: a run of zero
    tests, or the framework's usage text ("usage"); exit status 1 either way."""
    verdict = judge.judge(BARERUNNER, run.status, run.output, answer)
    expect(verdict.expected, f"{what}: expected {'the usage text' if answer == 'usage' else 'a run of zero tests'}"
           f", exit status 1; got {verdict.what}, exit status {run.status}", run.everything())


def check_barerunner(program):
    """The framework alone: a run of zero tests, normal and verbose, and its usage text for an
    unknown option, which shows that the command line reaches the framework."""
    for arguments in ([], ["-v"]):
        expect_barerunner_answer(program.run(arguments), f"with arguments {arguments}", "report")
    expect_barerunner_answer(program.run(["-x"]), "unknown option", "usage")
    expect(program.objects, f"no object files of barerunner listed in {program.objects_file}")
    expect(not program.coverage_files(".gcno") + program.coverage_files(".gcda"), "barerunner must not be instrumented")


def check_fault(program, fault):
    """A faulted list library: exactly the tests the fault fails fail, with their condition texts.
    (The build refuses an entry that fails no test, or whose exit status is not the number of
    tests it fails: tests/CMakeLists.txt.)"""
    import json

    with open(FAULTS_FILE, encoding="utf-8") as table:
        faults = json.load(table)
    expect(fault in faults, f"{fault} is not a fault of {FAULTS_FILE}")
    failing, status = faults[fault]["failing_tests"], faults[fault]["exit_status"]
    report = program.report()
    listrunner = KINDS["listrunner"]
    expect(report.names(listrunner.group) == listrunner.tests, f"expected the {len(listrunner.tests)} list tests",
           report.text)
    expect(report.failed_tests == set(failing),
           f"expected exactly {sorted(failing)} to fail, got {sorted(report.failed_tests)}", report.text)
    for name, condition in failing.items():
        expect(condition in report.body(name), f"{name}: expected the failure message {condition!r}", report.text)
    expect(report.status == status, f"expected exit status {status}, got {report.status}", report.text)


def fitted(what, arguments, windows):
    """The command line `what`, `arguments` as the program's platform can pass it."""
    if not windows or arguments is None or all(len(a) <= WINDOWS_LONGEST_ARGUMENT for a in arguments):
        return what, arguments
    return what.replace("100 kB", "30 kB"), [a[:WINDOWS_LONGEST_ARGUMENT] for a in arguments]


def check_command_lines(program):
    """Every odd command line: the test programs' reports equal a plain run's, but for the clock;
    barerunner's equals the framework's answer."""
    baseline = None if program.kind == BARERUNNER else program.report()
    for what, arguments, bare_answer in COMMAND_LINES:
        what, arguments = fitted(what, arguments, windows=program.path.endswith(".exe"))
        if arguments is None and program.emulator:
            print(f"skipped {what}: a program run by an emulator gets its argument vector from the emulator")
            continue
        run = program.run(arguments)
        expect(run.status >= 0, f"{what}: the program {describe_status(run.status)}", run.output)
        if program.kind == BARERUNNER:
            expect_barerunner_answer(run, what, bare_answer)
        else:
            report = Report(run)
            expect(normalised(report) == normalised(baseline),
                   f"{what}: the report differs from a run without arguments:\n{baseline.output}\n--- and ---",
                   run.output)
            report.expect_no_leak()
            report.expect_status_counts_failures()
        print(f"ok {what}")


def check_closed_output(program):
    """With nowhere to write, a program still ends normally, quietly, and writes its coverage data."""
    for what, how in NO_OUTPUT:
        program.remove_coverage_data()
        run = program.run((), output=how)
        expected = KINDS[program.kind].exit_statuses()
        expect(run.status in expected,
               f"{what}: the program {describe_status(run.status)}, expected {sorted(expected)}", run.errors)
        expect(run.errors == "", f"{what}: the program wrote to standard error", run.errors)
        if program.kind != BARERUNNER:
            program.expect_coverage_data(f"{what}: ")
        print(f"ok {what}")


def check_clean_run(program, checker_status):
    """One verbose run, as a checker such as valgrind runs it, judged as `./project run` judges a
    run of its kind: the program ends by itself, prints its summary, exits with the number of
    failed tests and fails none but those its kind may fail (barerunner: a run of zero tests,
    exit status 1). A checker's own error status differs from those, so its findings fail the
    check too."""
    run = program.run(["-v"], errors_apart=True)
    expect(checker_status is None or run.status != checker_status,
           f"the checker reported errors (its exit status {checker_status})", run.everything())
    verdict = judge.judge(program.kind, run.status, run.output)
    expect(verdict.expected, f"{verdict.what}, exit status {run.status}: {verdict.ruling()}", run.everything())
    print(f"ok {program.name}: {verdict.what}, exit status {run.status}: {verdict.ruling()}")


# Each check: what it does with the program, the second program and the arguments.
CHECKS = {
    "listrunner": lambda p, o, a: check_listrunner(p),
    "listrunner-unknown-options": lambda p, o, a: [check_listrunner(p, args) for args in (["-x"], ["-g", "nothing"])],
    "schedrunner": lambda p, o, a: check_schedrunner(p),
    "same-report": lambda p, o, a: check_same_report(p, o),
    "barerunner": lambda p, o, a: check_barerunner(p),
    "fault": lambda p, o, a: check_fault(p, a.fault),
    "frozen-clock": lambda p, o, a: check_frozen_clock(p),
    "moving-clock": lambda p, o, a: check_moving_clock(p),
    "command-lines": lambda p, o, a: check_command_lines(p),
    "closed-output": lambda p, o, a: check_closed_output(p),
    "clean-run": lambda p, o, a: check_clean_run(p, a.checker_status),
}
# The checks that judge a run by the program's kind.
CHECKS_BY_KIND = {"command-lines", "closed-output", "clean-run"}


def outcome(name, check):
    """Runs `check` and prints its outcome in the words ctest looks for; returns the exit status."""
    try:
        check()
    except CheckFailed as failure:
        print(f"FAILED {name}: {failure}")
        return 1
    print(f"passed {name}")
    return 0


# The options of the command line, each with the type of its value.
OPTIONS = {"--kind": str, "--objects": str, "--other": str, "--fault": str, "--emulator": str,
           "--checker-status": int, "--timeout": float}


class Arguments:
    """The command line, read as the usage above says: options and the two operands in any order,
    each option's value after "=" or as the next argument. (Read here: getopt's import, through
    gettext, cost every check's start a twentieth.)"""

    def __init__(self, argv):
        self.kind = self.objects = self.other = self.fault = self.checker_status = None
        self.emulator, self.timeout = "", DEFAULT_TIMEOUT_SECONDS
        given, words = [], iter(argv)
        for word in words:
            if word in ("-h", "--help"):
                print(__doc__.strip())
                sys.exit(0)
            option, equals, value = word.partition("=")
            if option not in OPTIONS:
                if word.startswith("-") and word != "-":
                    usage_error(f"unknown option {word}")
                given.append(word)
                continue
            if not equals:
                value = next(words, None)
                if value is None:
                    usage_error(f"option {option} needs a value")
            try:
                setattr(self, option[2:].replace("-", "_"), OPTIONS[option](value))
            except ValueError:
                usage_error(f"{option}: not a number: {value!r}")
        if len(given) != 2:
            usage_error("expected CHECK[,CHECK...] and PROGRAM")
        self.checks, self.program = given[0].split(","), given[1]
        if self.kind is not None and self.kind not in KINDS:
            usage_error(f"unknown kind {self.kind!r}; the kinds: {', '.join(sorted(KINDS))}")
        for check in self.checks:
            if check not in CHECKS:
                usage_error(f"unknown check {check!r}; the checks: {', '.join(sorted(CHECKS))}")
            if check == "fault" and not self.fault:
                usage_error("the check fault needs --fault")
            if check == "same-report" and not self.other:
                usage_error("the check same-report needs --other")
            if check in CHECKS_BY_KIND and not self.kind:
                usage_error(f"the check {check} needs --kind")


def usage_error(message):
    usage = __doc__[__doc__.index("usage:"):].split("\n\n")[0]
    print(f"{usage}\ncheck_programs.py: error: {message}", file=sys.stderr)
    sys.exit(2)


def main():
    # What this process inherited beyond the standard streams (the lock a command holds on its
    # build folder, ctest's own descriptors) is not handed on: a program's own child that outlives
    # it (Wine's server) would hold it.
    os.closerange(3, os.sysconf("SC_OPEN_MAX"))
    sys.stdout.reconfigure(encoding="utf-8", errors="replace")  # programs' output and verdicts, whatever the locale
    args = Arguments(sys.argv[1:])
    checks = args.checks
    emulator = [part for part in args.emulator.split(";") if part]
    program = Program(args.program, args.objects, emulator, args.timeout, args.kind)
    other = Program(args.other, None, emulator, args.timeout) if args.other else None

    def run_checks():
        return max(outcome(check, lambda: CHECKS[check](program, other, args)) for check in checks)

    if not other:
        return run_checks()
    import tempfile  # here: it brings shutil and the compression modules, which the other entries do without

    with tempfile.TemporaryDirectory(prefix="coverage-aside-") as aside:
        other.send_coverage_data_aside(aside)
        return run_checks()


if __name__ == "__main__":
    sys.exit(main())
