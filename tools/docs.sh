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
ensure_packages "${BASE_PACKAGES[@]}"
exec python3 tools/check_excerpts.py "$@"
