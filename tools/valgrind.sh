# about: the test programs under valgrind's memcheck: no memory error, nothing definitely lost
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}" valgrind
build_preset memcheck

# somalloc=nouserintercepts leaves the framework's own operator new and delete alone; malloc and
# free stay intercepted (why: docs/library_tests.md).
memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
    --errors-for-leak-kinds=definite --soname-synonyms=somalloc=nouserintercepts)

# Each run is judged by the program checks' own reading of its report (check clean-run).
programs=(listrunner/listrunner schedrunner/schedrunner schedrunner_orig/schedrunner_orig
    barerunner/barerunner tests/library_tests/library_tests)
# The library tests on plain malloc, where memcheck sees an overrun of any size past a block.
[[ -x build/memcheck/tests/library_tests/library_tests_plain ]] &&
    programs+=(tests/library_tests/library_tests_plain)

emulator=$(IFS=';' && echo "${memcheck[*]}")
failed=()
for program in "${programs[@]}"; do
    echo "== memcheck: $program"
    python3 tests/check_programs.py clean-run "build/memcheck/$program" --emulator "$emulator" \
        --checker-status 99 --timeout 900 || failed+=("$program")
done
if ((${#failed[@]})); then
    echo "The valgrind lane FAILED under memcheck: ${failed[*]}" >&2
    exit 1
fi
echo "The valgrind lane passed: ${#programs[@]} programs ran clean under memcheck."
