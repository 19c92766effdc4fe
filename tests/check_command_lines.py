#!/usr/bin/env python3
"""Starts a program with odd command lines, or with nowhere to write its report, and checks that
it still runs to its end: the three test programs run their tests as always, barerunner answers
as the framework does.

usage: check_command_lines.py CHECK PROGRAM [--build-dir DIR] [--emulator CMD]

CHECK is "command-lines" or "closed-output"; the program's kind comes from its file name.
--build-dir and --emulator are those of check_programs.py.
"""
import argparse
import ctypes
import os
import pathlib
import subprocess
import sys

from check_programs import (LIST_UNITS, SCHEDULER_UNITS, TIMEOUT_SECONDS, CheckFailed, Program, Report, as_text,
                            expect, expect_usage_text, expect_zero_test_run, normalised, outcome)

# The odd command lines: what is passed, and what barerunner, which hands its command line to the
# framework, answers: a run of zero tests ("run") or the usage text ("usage"). None stands for an
# empty argument vector, without even a program name.
COMMAND_LINES = [
    ("an empty argument vector", None, "run"),
    ("a thousand arguments", ["-v"] * 1000, "run"),
    ("a 100 kB group name", ["-g", "g" * 100_000], "run"),
    ("a 100 kB unknown option", ["-" + "x" * 100_000], "usage"),
    ("a group name that is not UTF-8", [b"-g", b"\xff\xfe\x80(\xc3"], "run"),
    ("an unknown option that is not UTF-8", [b"-\xff"], "usage"),
    ("an option missing its value", ["-g"], "run"),
    ("an unknown option", ["-x"], "usage"),
    ("an unknown long option after a known one", ["-v", "--no-such-option"], "usage"),
]

# Windows starts no program whose command line is longer than 32,767 characters, so a Windows
# program gets the long arguments cut to this length.
WINDOWS_LONGEST_ARGUMENT = 30_000


def fitted(what, arguments, windows):
    """The command line `what`, `arguments` as the program's platform can pass it."""
    if not windows or arguments is None or all(len(a) <= WINDOWS_LONGEST_ARGUMENT for a in arguments):
        return what, arguments
    return what.replace("100 kB", "30 kB"), [a[:WINDOWS_LONGEST_ARGUMENT] for a in arguments]


# Ways to leave a program nowhere to write: (what, how standard output is set up).
NO_OUTPUT = [("standard output to /dev/full", "full"), ("standard output closed", "closed")]

# The exit status a complete run has: the number of failed tests. Only the scheduler's
# clock-dependent test may fail; barerunner's run of nothing counts as a failure.
EXPECTED_STATUS = {"listrunner": {0}, "schedrunner": {0, 1}, "schedrunner_orig": {0, 1}, "barerunner": {1}}
COVERAGE_UNITS = {"listrunner": LIST_UNITS, "schedrunner": SCHEDULER_UNITS, "schedrunner_orig": SCHEDULER_UNITS,
                  "barerunner": set()}


def describe_status(status):
    return f"was killed by signal {-status}" if status < 0 else f"exit status {status}"


def run(program, arguments, **how):
    """Runs the program; `arguments` None gives it an empty argument vector. Returns what
    subprocess.run does, standard output and standard error merged unless `how` says otherwise."""
    how = {"stdout": subprocess.PIPE, "stderr": subprocess.STDOUT, **how}
    command = program.emulator + [program.path]
    if arguments is None:
        how["preexec_fn"] = exec_without_arguments(program.path)
    else:
        command += arguments
    try:
        return subprocess.run(command, timeout=TIMEOUT_SECONDS, **how)
    except subprocess.TimeoutExpired:
        raise CheckFailed(f"did not end within {TIMEOUT_SECONDS} s") from None


def exec_without_arguments(path):
    """A preexec_fn that replaces the child with `path` given an empty argument vector, which
    Python's own exec functions refuse. Linux since 5.18 hands such a program the vector {""}."""
    libc = ctypes.CDLL(None, use_errno=True)
    empty = (ctypes.c_char_p * 1)(None)
    path = os.fsencode(path)

    def replace_child():
        libc.execv(path, empty)
        raise OSError(ctypes.get_errno(), "execv failed")

    return replace_child


def check_command_lines(program, kind):
    """Every odd command line: the test programs' reports equal a plain run's, but for the clock;
    barerunner's equals the framework's answer."""
    baseline = None if kind == "barerunner" else Report(*program.run())
    for what, arguments, bare_answer in COMMAND_LINES:
        what, arguments = fitted(what, arguments, windows=program.path.endswith(".exe"))
        if arguments is None and program.emulator:
            print(f"skipped {what}: a program run by an emulator gets its argument vector from the emulator")
            continue
        done = run(program, arguments)
        output = as_text(done.stdout)
        expect(done.returncode >= 0, f"{what}: the program {describe_status(done.returncode)}", output)
        if kind == "barerunner":
            if bare_answer == "usage":
                expect_usage_text(output, what)
            else:
                expect_zero_test_run(output, what)
            expect(done.returncode == 1, f"{what}: expected exit status 1, got {done.returncode}", output)
        else:
            report = Report(done.returncode, output)
            expect(normalised(report) == normalised(baseline),
                   f"{what}: the report differs from a run without arguments:\n{baseline.output}\n--- and ---",
                   output)
            report.expect_no_leak()
            report.expect_status_counts_failures()
        print(f"ok {what}")


def check_closed_output(program, kind):
    """With nowhere to write, a program still ends normally, quietly, and writes its coverage data."""
    for what, how in NO_OUTPUT:
        program.remove_coverage_data()
        if how == "full":
            with open("/dev/full", "wb") as full:
                done = run(program, [], stdout=full, stderr=subprocess.PIPE)
        else:
            done = run(program, [], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       preexec_fn=lambda: os.close(1))
        errors = as_text(done.stderr)
        expect(done.returncode in EXPECTED_STATUS[kind],
               f"{what}: the program {describe_status(done.returncode)}, expected {sorted(EXPECTED_STATUS[kind])}",
               errors)
        expect(errors == "", f"{what}: the program wrote to standard error", errors)
        program.expect_coverage_data(COVERAGE_UNITS[kind], f"{what}: ")
        print(f"ok {what}")


CHECKS = {"command-lines": check_command_lines, "closed-output": check_closed_output}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("program")
    parser.add_argument("--build-dir", help="the program's build directory (coverage data)")
    parser.add_argument("--emulator", default="", help="command that runs the program (;-separated)")
    args = parser.parse_intermixed_args()
    kind = pathlib.Path(args.program).name.removesuffix(".exe")
    if kind not in EXPECTED_STATUS:
        parser.error(f"not one of the four programs: {args.program}")
    emulator = [part for part in args.emulator.split(";") if part]
    program = Program(args.program, args.build_dir, emulator)
    return outcome(args.check, lambda: CHECKS[args.check](program, kind))

if __name__ == "__main__":
    sys.exit(main())
