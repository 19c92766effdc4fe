# about: mutation testing: build small faults of the library units one at a time, run the whole suite on each
set -euo pipefail
source tools/lib/common.sh
ensure_packages "${BASE_PACKAGES[@]}"

# Options go to the engine: --workers N (parallel scratch trees), --build-jobs N, --only TEXT, --list.
exec python3 tools/mutation.py "$@"
