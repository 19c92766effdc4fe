#!/usr/bin/env python3
"""Checks that a library allocation which fails stops the program cleanly.

usage: check_out_of_memory.py PROBE CASE UNIT RECORD --source-dir DIR... [--emulator CMD]

Runs `PROBE CASE` (out_of_memory_probe: one allocation of one library function fails) and
expects it to end by abort() -- never by a crash -- after one line on standard error naming the
library unit and the line of its `acquire(sizeof(RECORD))`, which is read from UNIT's source
in one of the DIRs, and with nothing on standard output from after the failed allocation: of
what the call writes when every allocation is granted (`PROBE --without-failure CASE`), only a
part before it, never all (unless that is nothing). --emulator (a
;-separated command, as CMake writes lists) runs a cross-built probe; MinGW's abort() ends a
process with exit status 3, which is then taken as the abort.
"""
import argparse
import re
import signal
import subprocess
import sys
from pathlib import Path

TIMEOUT_SECONDS = 60
WINDOWS_ABORT_STATUS = 3


def run(command):
    """Runs `command` (a list); returns (exit status, standard output, standard error) as text.
    A signal shows as a negative status; a run that does not end in time as status None."""
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired as expired:
        return None, (expired.stdout or b"").decode(errors="replace"), (expired.stderr or b"").decode(errors="replace")
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def describe(status):
    if status is None:
        return f"no end within {TIMEOUT_SECONDS} s"
    if status < 0:
        try:
            return f"signal {signal.Signals(-status).name}"
        except ValueError:
            return f"signal {-status}"
    return f"exit status {status}"


def check(probe, case, unit, record, source_dirs, emulator=()):
    """Runs one case; returns the list of what went wrong (empty when the case passed)."""
    source = next((Path(folder) / unit for folder in source_dirs if (Path(folder) / unit).is_file()), None)
    if source is None:
        return [f"no source file {unit} in {source_dirs}"]
    call = f"acquire(sizeof({record}))"
    lines = [number for number, text in enumerate(source.read_text().splitlines(), 1) if call in text]
    if len(lines) != 1:
        return [f"{unit} holds {len(lines)} lines with {call}, not one"]
    location = f"{unit}:{lines[0]}"

    status, stdout, stderr = run([*emulator, probe, case])
    whole_status, whole_stdout, whole_stderr = run([*emulator, probe, "--without-failure", case])
    problems = []
    aborted = status == -signal.SIGABRT or (bool(emulator) and status == WINDOWS_ABORT_STATUS)
    if not aborted:
        problems.append(f"ended by {describe(status)}, not by abort()")
    if not re.search(rf"^out of memory: [1-9][0-9]* bytes for {re.escape(location)}\r?$", stderr, re.MULTILINE):
        problems.append(f"standard error does not say 'out of memory: <n> bytes for {location}'")
    if whole_status != 0:
        problems.append(f"with every allocation granted: {describe(whole_status)}; {whole_stderr!r}")
    # What the call wrote: all of it when nothing fails, and only the part written before the
    # failing allocation when it fails -- so never all of it, unless it writes nothing at all.
    written = after_marker(stdout, f"of {case} fails\n")
    whole = after_marker(whole_stdout, f"of {case} is granted\n")
    if written is None or whole is None:
        problems.append("the probe did not reach the allocation")
    elif not (written == whole == "" or (whole.startswith(written) and written != whole)):
        problems.append(f"standard output after the failed allocation: {written!r} (the whole call writes {whole!r})")
    if problems:
        problems.append(f"standard output: {stdout!r}")
        problems.append(f"standard error: {stderr!r}")
    return problems


def after_marker(stdout, marker):
    """The text after the probe's line `marker`, or None when it is missing."""
    before, found, after = stdout.replace("\r\n", "\n").partition(marker)
    return after if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("probe")
    parser.add_argument("case")
    parser.add_argument("unit")
    parser.add_argument("record")
    parser.add_argument("--source-dir", action="append", required=True, help="a folder of library units")
    parser.add_argument("--emulator", default="", help="command that runs the probe (;-separated)")
    args = parser.parse_args()
    emulator = [part for part in args.emulator.split(";") if part]
    problems = check(args.probe, args.case, args.unit, args.record, args.source_dir, emulator)
    for problem in problems:
        print(f"FAILED {args.case}: {problem}")
    if not problems:
        print(f"PASSED {args.case}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
