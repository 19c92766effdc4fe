# about: check that every excerpt of program output in README.md and docs/ is what its command prints today
set -euo pipefail
source tools/lib/common.sh
# Arguments are Markdown files to check instead of README.md and docs/*.md; no options.
for argument in "$@"; do
    case $argument in
        -h | --help) echo "usage: ./project docs [FILE.md...]    (default: README.md and docs/*.md)"; exit 0 ;;
        -*) echo "error: unknown option: $argument" >&2; echo "usage: ./project docs [FILE.md...]" >&2; exit 2 ;;
    esac
done
default_documents=(README.md docs/*.md)

# shown_commands FILE...: the ./project commands whose output the files' excerpts show, one a
# line; not those of an excerpt of `--help`, which a command prints before it installs anything.
shown_commands() {
    sed -n '/ --help -->/d; s|^<!-- output of: \./project \([a-z][A-Za-z0-9_-]*\).*|\1|p' "$@" | sort -u
}

# words WORD...: the words, sorted, on one line.
words() {
    printf '%s\n' "$@" | sort -u | paste -sd ' '
}

# check_package_table FILE: compares each row of FILE's table under "## What each command installs
# and keeps" with tools/lib/packages.tsv: the row's "Debian packages it adds" (a list in backquotes
# first in the cell, or "–" for none) must be what packages.tsv gives each command the row names,
# beyond the base packages; for docs, those of the commands that the excerpts of README.md and
# docs/*.md show. Every command of packages.tsv must have a row. Names each row that disagrees.
check_package_table() {
    local file=$1 number commands listed command expected source problems=() base shown
    local -A named=()
    base=$(packages_of)
    while IFS=$'\t' read -r number commands listed; do
        for command in $commands; do
            named[$command]=1
            source=
            if [[ $command == docs ]]; then
                mapfile -t shown < <(shown_commands "${default_documents[@]}")
                expected=$(packages_of docs "${shown[@]}")
                source=" for docs and the commands whose output its excerpts show (${shown[*]})"
            else
                expected=$(packages_of "$command")
            fi
            # shellcheck disable=SC2046 # a list of package names, one a word
            expected=$(words $(comm -23 <(echo "$expected") <(echo "$base")))
            # shellcheck disable=SC2086 # the cell's list, one package a word
            listed=$(words $listed)
            [[ $listed == "$expected" ]] ||
                problems+=("$file:$number: the row of \`$command\` says it adds ${listed:-–}, but tools/lib/packages.tsv gives ${expected:-–}$source")
        done
    done < <(awk -F'|' '
        /^## / { within = ($0 == "## What each command installs and keeps") }
        within && /^\| `/ {
            commands = $2; gsub(/[`,]/, " ", commands)
            cell = $3; sub(/^ +/, "", cell)
            if (cell ~ /^–/) packages = ""
            else if (match(cell, /^`[^`]*`/)) packages = substr(cell, 2, RLENGTH - 2)
            else packages = cell
            printf "%d\t%s\t%s\n", NR, commands, packages
        }' "$file")
    ((${#named[@]} > 0)) || problems+=("$file: no table under \"## What each command installs and keeps\"")
    while IFS=$'\t' read -r command _; do
        [[ $command == \#* || $command == base || -n ${named[$command]:-} ]] ||
            problems+=("$file: the table has no row for \`$command\`, whose packages tools/lib/packages.tsv lists")
    done <tools/lib/packages.tsv
    if ((${#problems[@]} > 0)); then
        printf 'FAILED %s\n' "${problems[@]}"
        return 1
    fi
    echo "the table of what each command installs agrees with tools/lib/packages.tsv ($file)"
}

# What the commands whose output the excerpts show need, installed before any of them runs, so
# that no "Installing ..." line of theirs comes into an output that an excerpt is compared with.
documents=("$@")
((${#documents[@]})) || documents=("${default_documents[@]}")
mapfile -t shown < <(shown_commands "${documents[@]}")
ensure_packages_of docs "${shown[@]}"

# check_documents TABLE [FILE.md...]: the lane's checks: TABLE's table of what each command
# installs (check_package_table), and the excerpts of the files (of README.md and docs/*.md when
# none are given). Both run; fails when either fails.
check_documents() {
    local table=$1 status=0
    shift
    check_package_table "$table" || status=1
    python3 tools/check_excerpts.py "$@" || status=1
    return "$status"
}

# The known-bad inputs first (tests/self_checks.tsv), through the same checks as the real run.
run_self_checks docs
check_documents README.md "$@"
