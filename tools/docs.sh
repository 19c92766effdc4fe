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
# What the commands whose output the excerpts show need, installed before any of them runs, so
# that no "Installing ..." line of theirs comes into an output that an excerpt is compared with.
documents=("$@")
((${#documents[@]})) || documents=(README.md docs/*.md)
mapfile -t shown < <(sed -n 's|^<!-- output of: \./project \([A-Za-z0-9_-]*\).*|\1|p' "${documents[@]}")
ensure_packages_of docs "${shown[@]}"

# The canaries first, in one run of the same check: tests/canaries/docs/matching.md is an excerpt
# of its command's output, and each other file there is that excerpt with one thing changed, which
# the check must reject as a difference (not as a failed command).
canaries=tests/canaries/docs
log=build/docs-canaries.log
mkdir -p build
status=0
files=("$canaries"/*.md)
python3 tools/check_excerpts.py "${files[@]}" >"$log" 2>&1 || status=$?
problems=()
((status != 0)) || problems+=("the check passed them all")
for canary in "${files[@]}"; do
    if [[ $canary == */matching.md ]]; then
        ! grep -q "^FAILED $canary:" "$log" || problems+=("it rejected $canary")
    elif ! grep -q "^FAILED $canary:[0-9]*: this part of the excerpt is not in the output" "$log"; then
        problems+=("canary $canary was not rejected as a difference")
    fi
done
if ((${#problems[@]} > 0)); then
    cat "$log"
    printf 'error: %s\n' "${problems[@]}"
    echo "The docs check FAILED on its canaries (log: $log)." >&2
    exit 1
fi
echo "Canaries failed as they must: $((${#files[@]} - 1)) excerpts rejected, the one that matches accepted (log: $log)."
exec python3 tools/check_excerpts.py "$@"
