# The entry filters of ./project test and ./project watch, handed to ctest as they are. Sourced
# by those two scripts after tools/lib/common.sh.

# read_filters ARGUMENT...: takes -R REGEX (run only the entries whose names match) and -E REGEX
# (leave out those that match) from the arguments, each at most once, into `filters` (ctest's
# options) and `filters_shown` (the same, quoted, for the screen: empty when none is given); the
# other arguments go to `arguments`, in order.
read_filters() {
    filters=() filters_shown='' arguments=()
    local -A given=()
    while (($# > 0)); do
        case $1 in
            -R | -E)
                if (($# < 2)) || [[ -z $2 ]]; then
                    echo "error: $1 needs a regular expression (ctest's, matched against the entries' names)" >&2
                    command_usage >&2
                    exit 2
                elif [[ -n ${given[$1]:-} ]]; then
                    echo "error: $1 is given twice: join the expressions with |" >&2
                    exit 2
                fi
                given[$1]=1
                filters+=("$1" "$2")
                filters_shown+="${filters_shown:+ }$1 '$2'"
                shift 2
                ;;
            *)
                arguments+=("$1")
                shift
                ;;
        esac
    done
}

# entries_ran LOG: the number of entries ctest ran, from its closing line in LOG ("... out of N");
# 0 when it ran none.
entries_ran() {
    awk '/ tests failed out of [0-9]+$/ { ran = $NF } END { print ran + 0 }' "$1"
}

# entries_of COUNT: "1 entry of", "N entries of", as the verdicts say what the filters selected.
entries_of() {
    if (($1 == 1)); then echo "1 entry of"; else echo "$1 entries of"; fi
}
