# about: run the whole test suite in the default tree (gcov) and in a fresh clang tree, then write the library coverage reports (gcov: HTML, Cobertura XML; clang: regions, branches, MC/DC)
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of coverage

# gcc's data (gcov: lines, branches) comes from the default tree, the one `./project test` builds,
# with every data file of an earlier run removed first, so that only this run's count; clang's
# (source-based: regions, branches, MC/DC conditions) from a tree of its own, rebuilt from nothing.
# The reports go to build/coverage/.
build=build/default clang_build=build/coverage-clang reports=build/coverage
lock_build coverage-clang
rm -rf "$clang_build" "$reports"
mkdir -p "$reports"
build_preset default
build_preset coverage-clang
# Every decision of a library unit that no test takes both ways, or a condition of it that no
# test shows to change the decision's outcome on its own, must be listed there, with the reason.
exceptions=tests/mcdc_exceptions.txt

# coverage_run [CTEST_OPTION...]: runs the suite (or the entries the options select) for coverage,
# then writes the report even when a test failed; fails when a test failed or no report came.
# Every instrumented program and the library test program write their coverage data beside their
# object files.
# shellcheck disable=SC2120 # the lane's known-bad input gives options (tests/self_checks.tsv)
coverage_run() {
    local log=$reports/ctest.log tests_status=0 report=$reports/report
    echo "Running the whole test suite for coverage (log: $log) ..."
    find "$build" -name '*.gcda' -delete
    ctest --preset default --parallel "$(build_jobs)" "$@" </dev/null >"$log" 2>&1 || tests_status=$?
    if ((tests_status != 0)); then
        echo "error: some tests failed; ctest's closing lines (the whole output: $log):" >&2
        sed -n '/tests passed, /,$p' "$log" >&2
    fi
    printf '\n========== coverage of the library units (the whole test suite) ==========\n'
    check_coverage_data "$build" || return 1
    mkdir -p "$report"
    library_coverage "$build" "Library coverage: the whole test suite" \
        --html-details "$report/index.html" \
        --cobertura "$report/coverage.xml" \
        --txt - --print-summary
    echo "HTML report:   $report/index.html"
    echo "Cobertura XML: $report/coverage.xml"
    if ((tests_status != 0)); then
        echo "The coverage run FAILED: some tests failed (see $log); the report shows the coverage of that run" >&2
        return "$tests_status"
    fi
    echo "The coverage run passed."
}

# llvm_cov COMMAND BUILD ARGUMENT...: llvm-cov's COMMAND over BUILD's merged profile and the
# programs that wrote it (BUILD/programs.txt).
llvm_cov() {
    local command=$1 clang_build=$2 programs program objects=()
    shift 2
    mapfile -t programs <"$clang_build/programs.txt"
    for program in "${programs[@]:1}"; do
        objects+=("-object=$program")
    done
    llvm-cov-19 "$command" -instr-profile "$clang_build/merged.profdata" "${programs[0]}" "${objects[@]}" "$@"
}

# source_coverage_check BUILD EXCEPTIONS SOURCE...: judges the source-based coverage of the
# SOURCEs (the library units and their folders' headers) in BUILD, from its merged profile
# (BUILD/merged.profdata) and the programs that wrote it (BUILD/programs.txt): prints each branch
# side that no run took and each MC/DC condition that no pair of runs showed to matter, as
# "FILE:LINE: ...", and fails when one of them is not in EXCEPTIONS ("ITEM<TAB>REASON" lines), or
# when an item of EXCEPTIONS is covered (a test reaches it: the exception must go).
source_coverage_check() {
    local clang_build=$1 exceptions=$2
    shift 2
    llvm_cov export "$clang_build" -skip-functions "$@" >"$clang_build/coverage.json"
    python3 - "$clang_build/coverage.json" "$exceptions" "$PWD" "$@" <<'EOF'
import json, os, sys

export, exceptions, root, sources = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
data = json.load(open(export))["data"][0]
name = lambda path: os.path.relpath(path, root)
lines = {}
def text(path, region):  # the source text of a region on one line
    if path not in lines:
        lines[path] = open(path, encoding="utf-8").read().split("\n")
    line = lines[path][region[0] - 1]
    return line[region[1] - 1 : region[3] - 1] if region[2] == region[0] else line[region[1] - 1 :].strip()

# A static inline function of a header has one copy per unit that includes it: a branch or a
# condition counts as covered when a run of any copy covers it.
branches, conditions = {}, {}  # item -> covered
wanted = {os.path.abspath(source) for source in sources}  # llvm-cov gives every file when none matches
seen = set()
for file in (file for file in data["files"] if file["filename"] in wanted):
    seen.add(file["filename"])
    # Branches of the file itself, and those of the macros expanded in it (named at the expansion).
    groups = [(file["filename"], [file["filename"]], file["branches"], None)]
    groups += [(file["filename"], e["filenames"], e["branches"], e["source_region"]) for e in file["expansions"]]
    decisions = []
    for site_file, names, records, site in groups:
        for line, col, end_line, end_col, true, false, file_id, *_ in records:
            where = names[file_id]
            condition = text(where, (line, col, end_line, end_col))
            if site is None:
                place = f"{name(where)}:{line}: "
            else:
                place = f"{name(site_file)}:{site[0]}: (in the macro at {name(where)}:{line}) "
            for side, count in (("true", true), ("false", false)):
                item = f"{place}branch `{condition}` never {side}"
                branches[item] = branches.get(item, False) or count > 0
            if site is None:
                decisions.append((where, line, col, condition, place))
    for line, col, end_line, end_col, *_, covered in file["mcdc_records"]:
        inside = sorted(set(d for d in decisions
                        if (line, col) <= (d[1], d[2]) <= (end_line, end_col) and d[0] == file["filename"]))
        for index, is_covered in enumerate(covered):
            place, condition = (inside[index][4], inside[index][3]) if index < len(inside) else (
                f"{name(file['filename'])}:{line}: ", f"condition {index + 1}")
            item = f"{place}condition `{condition}` not shown to matter (MC/DC)"
            conditions[item] = conditions.get(item, False) or is_covered

listed = {}
for number, row in enumerate(open(exceptions, encoding="utf-8"), 1):
    if row.strip() and not row.startswith("#"):
        item, _, reason = row.rstrip("\n").partition("\t")
        if not reason.strip():
            sys.exit(f"{exceptions}:{number}: an exception without its reason: {item}")
        listed[item] = number

problems = [f"error: no source-based coverage of {name(s)}: no program of the suite holds it"
            for s in sources if os.path.abspath(s) not in seen and s.endswith(".c")]
for kind, items in (("a branch side", branches), ("an MC/DC condition", conditions)):
    for item, covered in sorted(items.items()):
        if not covered and item not in listed:
            problems.append(f"error: {kind} no test covers, not in {exceptions}: {item}")
        elif covered and item in listed:
            problems.append(f"error: {exceptions}:{listed[item]}: a test covers this exception, remove it: {item}")
every = {**branches, **conditions}
problems += [f"error: {exceptions}:{number}: no such branch or condition (the code changed?): {item}"
             for item, number in listed.items() if item not in every]

totals = data["totals"]
for label, key in (("regions", "regions"), ("branches", "branches"), ("MC/DC conditions", "mcdc")):
    t = totals[key]  # of the files asked for, or of none (every file given then is an error above)
    print(f"{label}: {100.0 * t['covered'] / t['count'] if t['count'] else 100.0:.1f}% ({t['covered']} out of {t['count']})")
print(f"not covered, each listed with its reason in {exceptions}: {len(listed)}")
if problems:
    print("\n".join(problems), file=sys.stderr)
sys.exit(1 if problems else 0)
EOF
}

# unshown_condition_canary UNIT FAULT: the lane's check on a library unit with one condition more
# that no test shows to matter: a copy of UNIT with the change FAULT of
# tests/canaries/coverage/unshown_condition.json, compiled as the clang tree compiles UNIT for
# library_tests, linked into a copy of that program in place of UNIT, run whole, then judged alone
# with no exception. It must fail, naming the copy's line of the new condition.
unshown_condition_canary() {
    local unit=$1 fault=$2 dir=$PWD/$clang_build/canaries/$2
    local object=tests/library_tests/CMakeFiles/library_tests_units.dir/__/__/$unit.o compile link
    rm -rf "$dir"
    mkdir -p "$dir"
    cmake -DFAULTS=tests/canaries/coverage/unshown_condition.json -DFAULT="$fault" -DSOURCE="$unit" \
        -DOUTPUT="$dir/${unit##*/}" -P tests/apply_fault.cmake
    compile=$(ninja -C "$clang_build" -t commands "$object" | tail -n 1)
    compile=${compile/-o $object /-o $dir/unit.o }
    compile=${compile/-c $PWD\/$unit/-c $dir/${unit##*/}}
    link=$(ninja -C "$clang_build" -t commands tests/library_tests/library_tests | tail -n 1)
    link=${link/ $object / $dir/unit.o }
    link=${link/-o tests\/library_tests\/library_tests /-o $dir/library_tests }
    (cd "$clang_build" && sh -c "$compile" && sh -c "$link")
    (cd "$dir" && LLVM_PROFILE_FILE=$dir/%p-%m.profraw ./library_tests >run.txt)
    llvm-profdata-19 merge -sparse -o "$dir/merged.profdata" "$dir"/*.profraw
    echo "$dir/library_tests" >"$dir/programs.txt"
    source_coverage_check "$dir" /dev/null "${dir#"$PWD"/}/${unit##*/}"
}

# library_sources: the library units and the headers of their folders (the memory headers hold
# code), one a line, relative to the root.
library_sources() {
    local folder
    library_units "$clang_build"
    library_units "$clang_build" | sed 's|/[^/]*$||' | sort -u | while IFS= read -r folder; do
        printf '%s\n' "$folder"/*.h
    done
}

# clang_suite_run: the whole suite in the clang tree, every process writing its own profile (%p:
# its process; %m: a file per program, merged into if the number comes again), then the merged
# profile and the list of the programs that wrote it.
clang_suite_run() {
    local profiles=$clang_build/profiles
    echo "Running the whole test suite for source-based coverage (log: $clang_build/ctest.log) ..."
    rm -rf "$profiles"
    if ! LLVM_PROFILE_FILE=$PWD/$profiles/%p-%m.profraw \
        ctest --preset coverage-clang --parallel "$(build_jobs)" </dev/null >"$clang_build/ctest.log" 2>&1; then
        sed -n '/tests passed, /,$p' "$clang_build/ctest.log" >&2
        echo "The coverage run FAILED: some tests failed in $clang_build (see $clang_build/ctest.log)" >&2
        return 1
    fi
    find "$profiles" -name '*.profraw' >"$clang_build/profiles.txt"
    llvm-profdata-19 merge -sparse -o "$clang_build/merged.profdata" --input-files="$clang_build/profiles.txt"
    # Every executable of the tree; the canaries are left out (they exist only while
    # PROJECT_CANARIES is set, and the suite ran without it).
    find "$clang_build" -path "$clang_build/tests/canaries" -prune -o -path '*/CMakeFiles' -prune -o \
        -type f -perm -u+x -print | sort >"$clang_build/programs.txt"
}

# clang_coverage_report: the HTML report of the library units, beside gcov's, and the verdict of
# source_coverage_check on them.
clang_coverage_report() {
    local report=$reports/report-clang sources status=0
    printf '\n========== source-based coverage of the library units (clang 19, the whole test suite) ==========\n'
    mapfile -t sources < <(library_sources)
    llvm_cov show "$clang_build" --format=html --show-mcdc --show-branches=count --show-expansions \
        --project-title="Library coverage, clang source-based (regions, branches, MC/DC): the whole test suite" \
        -output-dir "$report" "${sources[@]}"
    source_coverage_check "$clang_build" "$exceptions" "${sources[@]}" || status=$?
    echo "HTML report:   $report/index.html"
    if ((status != 0)); then
        echo "The coverage run FAILED: a branch or MC/DC condition is uncovered and not listed, or a listed one is covered ($exceptions)" >&2
        return 1
    fi
    echo "The source-based coverage run passed."
}

# The known-bad inputs of the source-based check read the clang tree's profile: the suite runs first.
clang_suite_run
run_self_checks coverage
# shellcheck disable=SC2119 # the real run takes no options
coverage_run
clang_coverage_report
