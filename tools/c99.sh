# about: compile the libraries as C99 with -pedantic-errors, in both forms (the test programs' copy and the installed library)
set -euo pipefail
source tools/lib/common.sh
source tools/lib/compile_as.sh
no_options "$@"
ensure_packages_of c99

# The library units as the project compiles them (build/default's compile database), with C99 in
# place of C11.
lock_build default
if needs_configure default; then
    echo "Configuring build/default for its compile commands ..."
    cmake --preset default >build/default.log 2>&1 </dev/null || {
        show_log_end build/default.log
        exit 1
    }
fi
mapfile -t units < <(library_units)

# check_c99 FILE AS: FILE compiles as C99, every warning an error and every construct outside
# C99 too, in both forms of library unit AS. Both forms are compiled whatever the first shows.
check_c99() {
    local form status=0
    for form in framework plain-malloc; do
        compile_as --std=c99 build/default "$form" "$2" "$1" -pedantic-errors -Werror || status=1
    done
    return "$status"
}

run_self_checks c99
failed=()
for unit in "${units[@]}"; do
    check_c99 "$unit" "$unit" || failed+=("$unit")
done
if ((${#failed[@]} > 0)); then
    echo "The c99 lane FAILED: not C99 in both forms: ${failed[*]}" >&2
    exit 1
fi
echo "The c99 lane passed: ${#units[@]} library units compile as C99 with -pedantic-errors, in both forms."
