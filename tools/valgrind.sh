# about: the five test programs under valgrind's memcheck: no memory error, nothing definitely lost
set -euo pipefail
source tools/common.sh
ensure_packages "${BASE_PACKAGES[@]}" valgrind
build_preset memcheck

# The framework defines operator new and delete inside each program for its leak checker. By
# default valgrind replaces those too, and then reports dozens of mismatched deletes inside the
# framework on a clean run. somalloc=nouserintercepts leaves the program's own allocation
# functions alone; the C library's malloc and free, on which the framework's allocator (and so
# every library block) ends, stay intercepted: a library block left behind is still reported as
# definitely lost, with the library line that allocated it.
memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
    --errors-for-leak-kinds=definite --soname-synonyms=somalloc=nouserintercepts)

failed=0
# run_memcheck PROGRAM: runs one program of the memcheck build; fails on a memcheck finding or a
# failed test. Two exceptions, whose outcome the test lane judges: the scheduler programs'
# clock-dependent find_event_broken (under valgrind the clock nearly always ticks before its
# query), and barerunner's own exit status (a run without tests).
run_memcheck() {
    local program=build/memcheck/$1 log status=0
    log=$(mktemp)
    echo "== memcheck: $1"
    "${memcheck[@]}" "$program" -v >"$log" 2>&1 || status=$?
    cat "$log"
    if ((status == 99)); then
        echo "FAILED: memcheck reported errors in $1"
        failed=1
    elif [[ $1 == barerunner/* ]]; then
        echo "note: barerunner exited with $status; only memcheck's verdict counts here"
    elif ((status != 0)) && [[ $1 == schedrunner* ]] &&
        (($(grep -c 'Failure in TEST(' "$log") == $(grep -c 'Failure in TEST(Scheduler_tests, find_event_broken)' "$log"))); then
        echo "note: only the clock-dependent find_event_broken failed in $1"
    elif ((status != 0)); then
        echo "FAILED: $1 exited with $status"
        failed=1
    fi
    rm -f "$log"
}

run_memcheck listrunner/listrunner
run_memcheck schedrunner/schedrunner
run_memcheck schedrunner_orig/schedrunner_orig
run_memcheck barerunner/barerunner
run_memcheck tests/library_tests/library_tests
exit "$failed"
