# about: the test programs under valgrind's memcheck: no memory error, nothing definitely lost
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of valgrind
build_preset memcheck
build=build/memcheck

# somalloc=nouserintercepts leaves the framework's own operator new and delete alone; malloc and
# free stay intercepted (why: docs/library_tests.md).
memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
    --errors-for-leak-kinds=definite --soname-synonyms=somalloc=nouserintercepts)

# The programs this lane runs: those of tests/programs.tsv whose column valgrind says "yes" (the
# four, the library tests, and the library tests on plain malloc, where memcheck sees an overrun
# of any size past a block).
programs=()
while IFS=$'\t' read -r name _ _ _ _ _ _ valgrind; do
    [[ $name == [^#]* && $valgrind == yes ]] || continue
    programs+=("$name")
done <tests/programs.tsv

# What the build made: name, kind and path of each test program (tests/CMakeLists.txt), so that a
# program the preset no longer builds is missed here and a stale binary in the folder never runs.
declare -A kind_of=() path_of=()
while IFS=$'\t' read -r name kind path; do
    kind_of[$name]=$kind path_of[$name]=$path
done <"$build/test_programs.tsv"
missing=()
for name in "${programs[@]}"; do
    [[ -n ${path_of[$name]:-} && -x ${path_of[$name]} ]] || missing+=("$name")
done
if ((${#missing[@]})); then
    echo "The valgrind lane FAILED: the memcheck build did not make ${missing[*]} ($build/test_programs.tsv)" >&2
    exit 1
fi

# clean_run NAME: the program checks' own judgement of one run under memcheck (check clean-run).
clean_run() {
    python3 -X "pycache_prefix=$build/pycache" tests/check_programs.py clean-run "${path_of[$1]}" --kind "${kind_of[$1]}" \
        --emulator "$(IFS=';' && echo "${memcheck[*]}")" --checker-status 99 --timeout 900
}

# memcheck_run NAME: clean_run of the program, under a heading.
memcheck_run() {
    echo "== memcheck: $1"
    clean_run "$1"
}
# memcheck_runs NAME...: memcheck_run of each program, side by side (memcheck runs a program on
# one core); fails naming the programs that failed.
memcheck_runs() {
    side_by_side memcheck_run "$@" && return 0
    echo "The valgrind lane FAILED under memcheck: ${side_by_side_failed[*]}" >&2
    return 1
}

# First its known-bad inputs: test programs whose tests pass, each committing one fault that only
# memcheck sees, run as the programs are (tests/canaries/valgrind/ and the lane's rows of
# tests/self_checks.tsv).
run_self_checks valgrind

memcheck_runs "${programs[@]}" || exit 1
echo "The valgrind lane passed: ${#programs[@]} programs ran clean under memcheck."
