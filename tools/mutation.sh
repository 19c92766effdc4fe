# about: mutation testing: small faults of the library units, all compiled into one build and switched on one at a time, each tried on the tests that execute it
set -euo pipefail
source tools/lib/common.sh
ensure_packages_of mutation
check_jobs
lock_build mutation
configured_here mutation || true # a build folder copied from another checkout is removed

# Options go to the engine: --changed, --jobs N (JOBS too), --only TEXT, --list.
exec python3 tools/mutation.py ${JOBS:+--jobs "$JOBS"} "$@"
