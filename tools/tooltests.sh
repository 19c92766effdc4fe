# about: check ./project new and ./project watch, each in a throwaway copy of the checkout (a minute or two)
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of tooltests

# build/default holds the ctest configuration; the checks build their copies themselves. ctest's
# whole output goes to build/tools/ctest.log.
build_preset default
mkdir -p build/tools
PROJECT_TOOL_CHECKS=1 run_suite tools "The checks of new and watch"
