#!/usr/bin/env python3
"""Checks of `./project new` and `./project watch`, each in a throwaway copy of the checkout.

    check_tools.py new LIBRARY NAME [LIBRARY NAME...]
                                      the units that `new` writes, in one copy, pass `test`, their
                                      coverage is complete and their every mutant is killed
    check_tools.py watch              `watch` turns failed on a broken test and passed on its
                                      revert, reruns on header saves, runs once more for saves
                                      made during a run, and stops on Ctrl-C with status 0

The copy is every file of the checkout but its build folders and git's, at a deep path; each
step has a time limit. Prints "FAILED: ..." and exits with 1 on the first check that fails.

Two helpers of the tooltests rows of tests/self_checks.tsv (the known-bad inputs of `new` and
`watch`, run before these checks):

    check_tools.py in_copy [--prepare SHELL] [--unchanged] COMMAND...
        runs COMMAND in a throwaway copy of the checkout (SHELL first, by bash, there), prints its
        output and then all of it on one line, "output: [LINE | LINE]"; exits with COMMAND's
        status, or with 3 when --unchanged is given and COMMAND wrote, moved or removed a file
        anywhere in the copy's folder but its build folder (naming them)
    check_tools.py saves FILE...      runs `watch` in the current folder, saves each FILE in turn
                                      when the run before ends, and exits with 1 when each save
                                      made a run and each run FAILED (or with 3, naming the first
                                      save that made none)
"""
import os
import pathlib
import re
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
STEP_SECONDS = 600  # a command that builds a copy afresh
RUN_SECONDS = 60  # one run of the watch after its first, which builds the copy afresh


def fail(message):
    print(f"FAILED: {message}")
    sys.exit(1)


def copy_of_checkout(where):
    copy = pathlib.Path(where, *[f"folder_{level}_of_a_deep_checkout_path" for level in range(1, 5)], "project")
    shutil.copytree(ROOT, copy, symlinks=True,
                    ignore=shutil.ignore_patterns("build", "build-*", ".git", "__pycache__"))
    return copy


def project(copy, *arguments, expect=0):
    """Runs ./project in the copy; returns its output (standard output and error together)."""
    command = ["./project", *arguments]
    done = subprocess.run(command, cwd=copy, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=STEP_SECONDS)
    if done.returncode != expect:
        print(done.stdout[-4000:])
        fail(f"{' '.join(command)}: exit status {done.returncode}, expected {expect}")
    return done.stdout


def check_new(pairs):
    """`new LIBRARY NAME` for each pair, in one copy of the checkout, then the copy's test,
    coverage and mutation runs: each new unit's test passes, its coverage is complete and its
    every mutant is killed."""
    units = []
    with tempfile.TemporaryDirectory() as where:
        copy = copy_of_checkout(where)
        for library, name in pairs:
            folder = {"list": "common_c", "scheduler": "scheduler_c/src"}[library]
            output = project(copy, "new", library, name)
            for file in (f"{folder}/{name}.h", f"{folder}/{name}.c", f"tests/library_tests/src/{name}_tests.cpp"):
                if f"wrote {file}\n" not in output or not (copy / file).is_file():
                    fail(f"`new` did not write {file} or did not say so:\n{output}")
            if "next: ./project test" not in output:
                fail(f"`new` did not name the next command:\n{output}")
            units.append((name, f"{folder}/{name}.c"))
        project(copy, "test")
        # ctest's verdict on each entry, from its JUnit report.
        report = ElementTree.parse(copy / "build/default/junit.xml").getroot()
        passed = {case.get("name") for case in report.iter("testcase") if case.get("status") == "run"}
        coverage = project(copy, "coverage")
        for name, unit in units:
            if not any(entry.startswith(f"library_tests.{name}.") for entry in passed):
                fail(f"the suite ran no passing test of the group {name}")
            if not re.search(rf"^{re.escape(unit)} +(\d+) +\1 +100%", coverage, re.MULTILINE):
                fail(f"the whole suite's coverage report does not show {unit} at 100 %:\n{coverage}")
            mutation = project(copy, "mutation", "--only", unit)
            killed = re.search(r"^(\d+) mutants: \1 killed", mutation, re.MULTILINE)
            if not killed or killed.group(1) == "0":
                fail(f"the mutants of {unit} were not all generated and killed:\n{mutation}")
            print(f"`new` {unit}: its test passes, its coverage is complete, {killed.group(1)} mutants killed")


def listing(where, build):
    """{path: (mode, size, modification time, link)} of everything under `where` but `build`."""
    found = {}
    for folder, folders, files in os.walk(where):
        folders[:] = [name for name in folders if os.path.join(folder, name) != str(build)]
        for name in folders + files:
            path = os.path.join(folder, name)
            status = os.lstat(path)
            link = os.readlink(path) if os.path.islink(path) else None
            found[path] = (status.st_mode, status.st_size, status.st_mtime_ns, link)
    return found


def in_copy(arguments):
    prepare, unchanged = None, False
    if arguments[:1] == ["--prepare"]:
        prepare, arguments = arguments[1], arguments[2:]
    if arguments[:1] == ["--unchanged"]:
        unchanged, arguments = True, arguments[1:]
    if not arguments:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as where:
        copy = copy_of_checkout(where)
        if prepare:
            subprocess.run(["bash", "-c", prepare], cwd=copy, stdin=subprocess.DEVNULL, check=True)
        (copy / "build").mkdir()  # made before the listing: what COMMAND puts there is left out of it
        before = listing(where, copy / "build")
        done = subprocess.run(arguments, cwd=copy, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=STEP_SECONDS)
        sys.stdout.buffer.write(done.stdout + b"output: [" + b" | ".join(done.stdout.splitlines()) + b"]\n")
        sys.stdout.flush()
        if unchanged:
            after = listing(where, copy / "build")
            changed = sorted(os.path.relpath(path, copy) for path in before.keys() | after.keys()
                             if before.get(path) != after.get(path))
            if changed:
                print(f"FAILED: {' '.join(arguments)} wrote, moved or removed: {', '.join(changed)}")
                sys.exit(3)
    sys.exit(done.returncode)


class Watch:
    """`./project watch` running in the copy, in a session of its own, as under a terminal."""

    def __init__(self, copy):
        self.process = subprocess.Popen(["./project", "watch"], cwd=copy, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        start_new_session=True,
                                        preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)
        self.lines = []

    def next_verdict(self, seconds):
        """The next "run N: ..." line within `seconds`, or None."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            if not self.selector.select(left):
                break
            line = self.process.stdout.readline()
            if not line:
                fail("watch ended by itself:\n" + "".join(self.lines))
            self.lines.append(line)
            if line.startswith("run "):
                return line.rstrip("\n")
        return None

    def expect(self, number, outcome, seconds=RUN_SECONDS):
        verdict = self.next_verdict(seconds)
        if verdict is None or not verdict.startswith(f"run {number}: {outcome}"):
            fail(f"expected the verdict 'run {number}: {outcome} ...', got {verdict!r}; the watch's output:\n"
                 + "".join(self.lines))
        return verdict

    def kill(self):
        """Ends the watch and every process of its session at once."""
        for pid in [self.process.pid] + list(session_processes(self.process.pid)):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def session_processes(session):
    """{pid: command line} of the live processes of a session."""
    found = {}
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
            command = (stat.parent / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
        except (OSError, IndexError):
            continue  # ended meanwhile
        if fields[0] != "Z" and int(fields[3]) == session:
            found[int(stat.parent.name)] = command
    return found


def check_watch():
    with tempfile.TemporaryDirectory() as where:
        copy = copy_of_checkout(where)
        test = copy / "tests/library_tests/src/DayTime_tests.cpp"
        header = copy / "scheduler_c/src/DayTime.h"
        original_test, original_header = test.read_text(), header.read_text()
        broken_test = original_test.replace('{Time8AM, "08:00"}', '{Time8AM, "08:01"}')
        watch = Watch(copy)
        try:
            watch.expect(1, "passed", STEP_SECONDS)
            test.write_text(broken_test)
            verdict = watch.expect(2, "FAILED")
            for shown in ("library_tests.DayTime.every_slot_reads_as_its_24_hour_time",
                          'expected <08:01>', "DayTime_tests.cpp"):
                if shown not in verdict:
                    fail(f"the failed verdict does not show {shown!r}: {verdict}")
            test.write_text(original_test)
            time.sleep(0.3)  # run 3 is building library_tests: three header saves during it
            for save in range(3):
                header.write_text(original_header + f"/* save {save} */\n")
                time.sleep(0.05)
            watch.expect(3, "passed")
            watch.expect(4, "passed")
            extra = watch.next_verdict(3)
            if extra is not None:
                fail(f"the saves during run 3 made more than one more run: {extra}")
            header.write_text(original_header + "#error a header saved while the watch waits\n")
            if "a header saved while the watch waits" not in watch.expect(5, "FAILED to build"):
                fail("the verdict of a failed build does not show the compiler's error")
            header.write_text(original_header)
            watch.expect(6, "passed")
            # Ctrl-C reaches every process of the terminal's foreground group.
            header.write_text(original_header + "/* one more save: Ctrl-C comes during its run */\n")
            time.sleep(0.3)
            stopped = time.monotonic()
            os.killpg(watch.process.pid, signal.SIGINT)
            status = watch.process.wait(timeout=5)
            took = time.monotonic() - stopped
        finally:
            watch.kill()
        rest = watch.process.stdout.read()
        if status != 0:
            fail(f"watch ended with status {status} on Ctrl-C, expected 0:\n" + "".join(watch.lines) + rest)
        output = "".join(watch.lines) + rest
        stray = [line for line in output.splitlines()
                 if not re.fullmatch(r"watching .*|run \d+: (passed|FAILED|FAILED to build) \(\d+\.\d\d sec\).*|watch stopped", line)]
        if stray:
            fail(f"the watch printed more than its verdict lines: {stray}")
        if took > 2:
            fail(f"watch took {took:.1f} s to stop on Ctrl-C")
        time.sleep(0.2)
        left = list(session_processes(watch.process.pid).values())
        if left:
            fail(f"processes of the watch are left running after it stopped: {left}")
    print("watch: failed on a broken test, passed on its revert, one more run for saves during a run, "
          "a header save seen, stopped on Ctrl-C with status 0")


def check_saves(files):
    watch = Watch(pathlib.Path.cwd())
    try:
        watch.expect(1, "FAILED", STEP_SECONDS)
        for number, file in enumerate(files, 2):
            pathlib.Path(file).write_text(f"/* saved before run {number} */\n")
            verdict = watch.next_verdict(RUN_SECONDS)
            if verdict is None:
                print(f"FAILED: the save of {file} made no run of the watch:\n" + "".join(watch.lines))
                sys.exit(3)
            if not verdict.startswith(f"run {number}: FAILED"):
                fail(f"the save of {file} made the verdict {verdict!r}, expected 'run {number}: FAILED ...'")
    finally:
        watch.kill()
    print("".join(watch.lines) + f"watch: each save made a run, and each run FAILED: {' '.join(files)}")
    sys.exit(1)


def main(arguments):
    # Stopped from outside (a time limit), the check still ends its watch and removes its copy.
    signal.signal(signal.SIGTERM, lambda *_: fail("stopped by SIGTERM"))
    if arguments[:1] == ["new"] and len(arguments) > 1 and len(arguments) % 2 == 1:
        check_new(list(zip(arguments[1::2], arguments[2::2])))
    elif arguments[:1] == ["in_copy"]:
        in_copy(arguments[1:])
    elif arguments[:1] == ["saves"] and len(arguments) > 1:
        check_saves(arguments[1:])
    elif arguments == ["watch"]:
        check_watch()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
