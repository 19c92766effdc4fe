# about: check that every excerpt of program output in README.md and docs/ is what its command prints today
set -euo pipefail
source tools/lib/common.sh
ensure_packages "${BASE_PACKAGES[@]}"
exec python3 tools/check_excerpts.py "$@"
