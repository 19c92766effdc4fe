# about: check formatting (clang-format 14), the shell scripts (shellcheck), strict warnings and gcc's analyzer over the libraries
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages "${BASE_PACKAGES[@]}" clang-format-14 shellcheck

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

# 1. Formatting: every C and C++ source as .clang-format says.
echo "== clang-format: every C and C++ source"
mapfile -t sources < <(tracked_files '*.c' '*.h' '*.cpp' '*.hpp')
if ! clang-format-14 --dry-run --Werror "${sources[@]}"; then
    echo "FAILED: clang-format (fix with: clang-format-14 -i FILE)"
    failed+=(clang-format)
fi

# 2. The shell scripts. The tools/ scripts and their helpers have no #! line: ./project runs them
# with bash.
echo "== shellcheck: every shell script"
mapfile -t scripts < <(tracked_files project .ci/run 'tools/*.sh' 'tools/lib/*.sh' 'cmake/toolchains/*.sh')
shellcheck_status=0
for script in "${scripts[@]}"; do
    shell=()
    [[ $(head -c 2 "$script") == "#!" ]] || shell=(--shell=bash)
    shellcheck --external-sources "${shell[@]}" "$script" || shellcheck_status=1
done
if ((shellcheck_status != 0)); then
    echo "FAILED: shellcheck"
    failed+=(shellcheck)
fi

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
# compile_command UNIT: the unit's compile command from the database, one argument per line, with
# no output file and no coverage instrumentation.
compile_command() {
    python3 - "$PWD/$1" build/default/compile_commands.json <<'PY'
import json, shlex, sys
unit, database = sys.argv[1], sys.argv[2]
for entry in json.load(open(database)):
    if entry["file"] == unit:
        args = shlex.split(entry["command"])
        out = args.index("-o")
        del args[out:out + 2]
        print("\n".join(a for a in args if a not in ("--coverage", "-c", unit) and not a.startswith("-fprofile")))
        break
else:
    sys.exit(f"no compile command for {unit}")
PY
}

# 3. Strict warnings on top of the project's own, as errors.
strict=(-Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wcast-qual -Wformat=2 -Wundef -Werror)
echo "== strict warnings: ${strict[*]}"
warnings_status=0
declare -A commands=()
for unit in "${units[@]}"; do
    commands[$unit]=$(compile_command "$unit")
    mapfile -t command <<<"${commands[$unit]}"
    (cd build/default && "${command[@]}" "${strict[@]}" -c "$root/$unit" -o /dev/null) ||
        warnings_status=1
done
if ((warnings_status != 0)); then
    echo "FAILED: strict warnings"
    failed+=(strict-warnings)
fi

# 4. gcc's static analyzer over both forms of the libraries: through the framework's allocator,
# and with LIBRARY_PLAIN_MALLOC (plain malloc and free). A finding fails the lint unless it is
# listed here, by unit, function and kind, with the reason it is not a fault.
explained=(
    # The new node is stored into the last node's link, reached from the list by a loop; gcc 12's
    # analyzer loses the stored pointer there and takes it for lost. The list owns the node and
    # releases it (the leak checker and valgrind see no leak).
    "common_c/linked_list.c linked_list_add -Wanalyzer-malloc-leak"
)
echo "== gcc -fanalyzer: both forms of the libraries"
analyzer_status=0
for form in framework plain-malloc; do
    define=()
    [[ $form == plain-malloc ]] && define=(-DLIBRARY_PLAIN_MALLOC)
    for unit in "${units[@]}"; do
        mapfile -t command <<<"${commands[$unit]}"
        out=$log_dir/analyzer-$form-${unit//\//_}.txt
        (cd build/default && "${command[@]}" "${define[@]}" -fanalyzer -fdiagnostics-path-format=none \
            -fno-diagnostics-show-caret -c "$root/$unit" -o /dev/null) >"$out" 2>&1 || analyzer_status=1
        # "FILE: In function 'NAME':" then "FILE:LINE:COL: warning: TEXT [-Wanalyzer-KIND]".
        while IFS= read -r finding; do
            key=${finding%%|*}
            if printf '%s\n' "${explained[@]}" | grep -qxF "$key"; then
                echo "explained ($form): ${finding#*|}"
            else
                echo "FINDING ($form): ${finding#*|}"
                analyzer_status=1
            fi
        done < <(awk -v unit="$unit" -v root="$root/" '
            /: In function / {
                fn = $0; sub(/.*: In function /, "", fn)
                match(fn, /[A-Za-z_][A-Za-z0-9_]*/); fn = substr(fn, RSTART, RLENGTH)
            }
            /: (warning|error): / {
                kind = $0; sub(/.*\[/, "", kind); sub(/\].*/, "", kind)
                text = $0; if (index(text, root) == 1) text = substr(text, length(root) + 1)
                print unit " " fn " " kind "|" text
            }' "$out")
    done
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
