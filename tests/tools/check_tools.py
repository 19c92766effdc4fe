#!/usr/bin/env python3
"""Checks of `./project new` and `./project watch`, each in a copy of the checkout.

    check_tools.py new COPY LIBRARY NAME [LIBRARY NAME...]
                                      the units that `new` writes, in the copy COPY, pass `test`,
                                      their coverage is complete and their every mutant is killed
    check_tools.py watch COPY         `watch` turns failed on a broken test and passed on its
                                      revert, reruns on header saves, runs once more for saves
                                      made during a run, and stops on Ctrl-C with status 0

A copy, build/tools/copies/COPY/folder_1_of_a_deep_checkout_path/.../project, is kept from one use
to the next with its own build folder, so that its builds are incremental; at the start of each
use it is made every file of the checkout but its build folders and git's, and nothing else (a
previous use's edits and files are undone), and the use holds its lock. Each step has a time
limit. Prints "FAILED: ..." and exits with 1 on the first check that fails.

Two helpers of the tooltests rows of tests/self_checks.tsv (the known-bad inputs of `new` and
`watch`, run before these checks):

    check_tools.py in_copy COPY [--keep-git] [--prepare SHELL] [--unchanged] COMMAND...
        runs COMMAND in the copy COPY (SHELL first, by bash, there), prints its output and then
        all of it on one line, "output: [LINE | LINE]"; exits with COMMAND's status, or with 3
        when --unchanged is given and COMMAND wrote, moved or removed a file anywhere under
        build/tools/copies/COPY but the copy's build folder (naming them). --keep-git keeps the
        git repository that a previous use made in the copy.
    check_tools.py saves FILE...      runs `watch` in the current folder, saves each FILE in turn
                                      when the run before ends, and exits with 1 when each save
                                      made a run and each run FAILED (or with 3, naming the first
                                      save that made none)
"""
import fcntl
import filecmp
import os
import pathlib
import re
import selectors
import shutil
import signal
import subprocess
import sys
import time
from xml.etree import ElementTree

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
STEP_SECONDS = 600  # a command that builds a copy afresh
RUN_SECONDS = 60  # one run of the watch after its first, which may build the copy afresh


def fail(message):
    print(f"FAILED: {message}")
    sys.exit(1)


# The copies: build/tools/copies/NAME/folder_1_of_a_deep_checkout_path/.../project, each kept
# from one use to the next, so that its builds are incremental, and made equal to the checkout at
# the start of every use (sync).
COPIES = ROOT / "build/tools/copies"
DEEP_PATH = [f"folder_{level}_of_a_deep_checkout_path" for level in range(1, 5)] + ["project"]
NOT_COPIED = shutil.ignore_patterns("build", "build-*", ".git", "__pycache__")
HELD_LOCKS = []


def remove(path):
    """Removes a file, a link (never what it points to) or a whole folder."""
    if path.is_dir() and not path.is_symlink():
        shutil.rmtree(path)
    elif os.path.lexists(path):
        path.unlink()


def sync(source, copy, kept=()):
    """Makes the folder `copy` hold what `source` holds (but NOT_COPIED) and, of its own, the names
    in `kept`: missing and changed files are written anew, with a modification time of now, so a
    build sees each change, even back to an older content; other names are removed; files of the
    same content are left untouched."""
    names = os.listdir(source)
    wanted = set(names) - NOT_COPIED(source, names)
    for name in set(os.listdir(copy)) - wanted - set(kept):
        remove(copy / name)
    for name in wanted:
        original, copied = source / name, copy / name
        if original.is_symlink():
            if not copied.is_symlink() or os.readlink(copied) != os.readlink(original):
                remove(copied)
                os.symlink(os.readlink(original), copied)
        elif original.is_dir():
            if copied.is_symlink() or not copied.is_dir():
                remove(copied)
                copied.mkdir()
            sync(original, copied)
        elif copied.is_symlink() or not copied.is_file() or not filecmp.cmp(original, copied, shallow=False):
            remove(copied)
            shutil.copy(original, copied)  # the bytes and the mode, not the times
        elif os.stat(original).st_mode != os.stat(copied).st_mode:
            shutil.copymode(original, copied)


def copy_of_checkout(name, keep_git=False):
    """The copy NAME, made equal to the checkout, its own build folder kept (and its git repository
    with keep_git); anything else under build/tools/copies/NAME, a previous use's, is removed.
    Holds the copy's lock until this process ends: one use of a copy at a time."""
    COPIES.mkdir(parents=True, exist_ok=True)
    lock = open(COPIES / f"{name}.lock", "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    HELD_LOCKS.append(lock)  # released when this process ends
    copy = COPIES / name
    copy.mkdir(exist_ok=True)
    for folder in DEEP_PATH:
        for entry in copy.iterdir():
            if entry.name != folder or entry.is_symlink() or not entry.is_dir():
                remove(entry)
        copy = copy / folder
        copy.mkdir(exist_ok=True)
    sync(ROOT, copy, ["build", ".git"] if keep_git else ["build"])
    # git run in the copy finds the copy's repository or none, never the checkout's around it.
    os.environ["GIT_CEILING_DIRECTORIES"] = str(copy.parent)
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


def check_new(copy_name, pairs):
    """`new LIBRARY NAME` for each pair, in the copy COPY_NAME, then the copy's test, coverage and
    mutation runs: each new unit's test passes, its coverage is complete and its every mutant is
    killed."""
    units = []
    copy = copy_of_checkout(copy_name)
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


def in_copy(copy_name, arguments):
    prepare, unchanged, keep_git = None, False, False
    if arguments[:1] == ["--keep-git"]:
        keep_git, arguments = True, arguments[1:]
    if arguments[:1] == ["--prepare"]:
        prepare, arguments = arguments[1], arguments[2:]
    if arguments[:1] == ["--unchanged"]:
        unchanged, arguments = True, arguments[1:]
    if not arguments:
        sys.exit(__doc__)
    copy = copy_of_checkout(copy_name, keep_git)
    where = COPIES / copy_name  # the listing's: what COMMAND makes outside the copy counts too
    if prepare:
        subprocess.run(["bash", "-c", prepare], cwd=copy, stdin=subprocess.DEVNULL, check=True)
    (copy / "build").mkdir(exist_ok=True)  # made before the listing: what COMMAND puts there is left out of it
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


def check_watch(copy_name):
    copy = copy_of_checkout(copy_name)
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
    # Stopped from outside (a time limit), the check still ends its watch.
    signal.signal(signal.SIGTERM, lambda *_: fail("stopped by SIGTERM"))
    if arguments[:1] == ["new"] and len(arguments) > 2 and len(arguments) % 2 == 0:
        check_new(arguments[1], list(zip(arguments[2::2], arguments[3::2])))
    elif arguments[:1] == ["in_copy"] and len(arguments) > 1:
        in_copy(arguments[1], arguments[2:])
    elif arguments[:1] == ["saves"] and len(arguments) > 1:
        check_saves(arguments[1:])
    elif arguments[:1] == ["watch"] and len(arguments) == 2:
        check_watch(arguments[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
