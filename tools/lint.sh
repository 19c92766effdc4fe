# about: check formatting (clang-format 14), the shell scripts (shellcheck), strict warnings and gcc's analyzer over the libraries
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of lint

failed=()
log_dir=build/lint
lock_build lint
mkdir -p "$log_dir"

# tracked_files PATTERN...: the project's files matching the patterns: git's list in a clone,
# else the tree without its build folders.
tracked_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- "$@"
    else
        local pattern args=()
        for pattern in "$@"; do args+=(-o -path "./$pattern"); done
        find . \( -path ./build -o -path './build-*' \) -prune -o \( -false "${args[@]}" \) -print | sed 's|^\./||'
    fi
}

# The checks, as functions: lint runs each first on its known-bad inputs (tests/canaries/lint/,
# files the check must reject), then on the project's files, with the same options.

# check_format FILE...: the files are formatted as .clang-format says.
check_format() {
    clang-format-14 --dry-run --Werror "$@"
}

# check_shell SCRIPT...: shellcheck finds nothing. A script with a #! line is checked as the shell
# it names; one without is taken as bash: ./project runs the tools/ scripts and their helpers with
# bash. One shellcheck a script, side by side: each parses the helpers its script sources anew,
# however the scripts are grouped.
check_shell() {
    side_by_side shellcheck_script "$@"
}
shellcheck_script() {
    local shell=()
    [[ $(head -c 2 "$1") == "#!" ]] || shell=(--shell=bash)
    shellcheck --external-sources "${shell[@]}" "$1"
}

# The library units as the project compiles them (its compile database), without coverage.
lock_build default
if needs_configure default; then
    echo "Configuring build/default for its compile commands ..."
    cmake --preset default >"build/default.log" 2>&1 </dev/null || {
        show_log_end build/default.log
        exit 1
    }
fi
mapfile -t units < <(library_units)
root=$PWD
# The units' compile commands as a test program compiles its copy (tools/lib/compile_as.sh), one
# argument a line, the folder it runs from first.
source tools/lib/compile_as.sh
declare -A commands=()
for unit in "${units[@]}"; do
    commands[$unit]=$(compile_command build/default framework "$unit")
done

# compile FILE AS OPTION...: compiles FILE (no output) with the compile command of library unit AS
# and the options, from where the build compiles.
compile() {
    local file=$1 as=$2 command
    shift 2
    mapfile -t command <<<"${commands[$as]}"
    (cd "${command[0]}" && "${command[@]:1}" "$@" -c "$root/$file" -o /dev/null)
}

# Strict warnings on top of the project's own, as errors. In C, -Wconversion brings
# -Wsign-conversion with it.
strict=(-Wpedantic -Wconversion -Wshadow -Wcast-qual -Wformat=2 -Wundef -Werror)

# check_strict FILE [AS]: FILE compiles without a warning of the strict set (compiled as AS).
check_strict() {
    compile "$1" "${2:-$1}" "${strict[@]}"
}

# gcc's static analyzer over both forms of the libraries: through the framework's allocator,
# and with LIBRARY_PLAIN_MALLOC (plain malloc and free). A finding fails the lint unless it is
# listed here, by function (the names are unique across both libraries) and kind, with the reason
# it is not a fault.
explained=(
    # The new node is stored into the last node's link, reached from the list by a loop; gcc 12's
    # analyzer loses the stored pointer there and takes it for lost. The list owns the node and
    # releases it (the leak checker and valgrind see no leak).
    "linked_list_add -Wanalyzer-malloc-leak"
)
declare -A explained_seen=() explained_unit=()

# check_analyzer FORM FILE [AS]: the analyzer finds nothing in FILE (compiled as AS) in FORM
# (framework or plain-malloc) but the explained findings, which it notes in explained_seen
# (with its unit in explained_unit).
# Its whole output: build/lint/analyzer-FORM-FILE.txt.
check_analyzer() {
    local form=$1 file=$2 as=${3:-$2} define=() out finding key status=0
    [[ $form == plain-malloc ]] && define=(-DLIBRARY_PLAIN_MALLOC)
    out=$log_dir/analyzer-$form-${file//\//_}.txt
    compile "$file" "$as" "${define[@]}" -fanalyzer -fdiagnostics-path-format=none -fno-diagnostics-show-caret \
        >"$out" 2>&1 || status=1
    # "FILE: In function 'NAME':" then "FILE:LINE:COL: warning: TEXT [-Wanalyzer-KIND]".
    while IFS= read -r finding; do
        key=${finding%%|*}
        if printf '%s\n' "${explained[@]}" | grep -qxF "$key"; then
            explained_seen[$key]+=" $form"
            explained_unit[$key]=$file
        else
            echo "FINDING ($form): ${finding#*|}"
            status=1
        fi
    done < <(awk -v root="$root/" '
        /: In function / {
            fn = $0; sub(/.*: In function /, "", fn)
            match(fn, /[A-Za-z_][A-Za-z0-9_]*/); fn = substr(fn, RSTART, RLENGTH)
        }
        /: (warning|error): / {
            kind = $0; sub(/.*\[/, "", kind); sub(/\].*/, "", kind)
            text = $0; if (index(text, root) == 1) text = substr(text, length(root) + 1)
            print fn " " kind "|" text
        }' "$out")
    return "$status"
}

# check_analyzer_forms FILE [AS]: check_analyzer in each form of the libraries.
check_analyzer_forms() {
    local form status=0
    for form in framework plain-malloc; do
        check_analyzer "$form" "$@" || status=1
    done
    return "$status"
}

# The known-bad inputs first (the lint rows of tests/self_checks.tsv, through the functions above):
# a check that passes one of them could not fail the project's files either.
run_self_checks lint

# 1. Formatting: every C and C++ source as .clang-format says.
echo "== clang-format: every C and C++ source"
mapfile -t sources < <(tracked_files '*.c' '*.h' '*.cpp' '*.hpp' | grep -v '^tests/canaries/lint/')
if ! check_format "${sources[@]}"; then
    echo "FAILED: clang-format (fix with: clang-format-14 -i FILE)"
    failed+=(clang-format)
fi

# 2. The shell scripts.
echo "== shellcheck: every shell script"
mapfile -t scripts < <(tracked_files project .ci/run 'tools/*.sh' 'tools/lib/*.sh' 'cmake/toolchains/*.sh')
if ! check_shell "${scripts[@]}"; then
    echo "FAILED: shellcheck"
    failed+=(shellcheck)
fi

# 3. The library units with the strict warnings.
echo "== strict warnings: ${strict[*]}"
warnings_status=0
for unit in "${units[@]}"; do
    check_strict "$unit" || warnings_status=1
done
if ((warnings_status != 0)); then
    echo "FAILED: strict warnings"
    failed+=(strict-warnings)
fi

# 4. The analyzer over both forms of the libraries.
echo "== gcc -fanalyzer: both forms of the libraries"
analyzer_status=0
for unit in "${units[@]}"; do
    check_analyzer_forms "$unit" || analyzer_status=1
done
for key in "${!explained_seen[@]}"; do
    read -r function kind <<<"$key"
    echo "   explained, not a fault (see tools/lint.sh): $kind in $function of ${explained_unit[$key]} (form:${explained_seen[$key]})"
done
if ((analyzer_status != 0)); then
    echo "FAILED: gcc -fanalyzer (its whole output: $log_dir/analyzer-*.txt)"
    failed+=(analyzer)
fi

if ((${#failed[@]} > 0)); then
    echo "Lint FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "Lint passed."
