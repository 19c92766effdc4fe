# about: check ./project new and ./project watch, each in a copy of the checkout kept in build/tools/copies/ (a minute or two; less when the copies are built)
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of tooltests

# in_copy COPY [--keep-git] [--prepare SHELL] [--unchanged] COMMAND...: runs COMMAND in the copy
# COPY of the checkout, made equal to the checkout first (check_tools.py in_copy, which says what
# it prints and how it ends). The known-bad inputs of `new` run there, so that a refusal let
# through writes nowhere that counts.
in_copy() {
    python3 -S tests/tools/check_tools.py in_copy "$@"
}
# with_stand_in_suite COMMAND...: in_copy, with the copy's suite one broken entry and one that
# passes (tests/canaries/tooltests/stand_in_suite.cmake), and a folder saved/ to save files in.
with_stand_in_suite() {
    in_copy stand-in --prepare 'cp tests/canaries/tooltests/stand_in_suite.cmake CMakeLists.txt && mkdir saved' "$@"
}
# build/default holds the ctest configuration, and what the known-bad inputs of the suite's own
# checks run on; the checks build their copies themselves, each in its own build folder, kept for
# the next run. ctest's whole output goes to build/tools/ctest.log. Two runs of this lane in one
# clone take turns (they would use the same copies).
lock_build tools
build_preset default
run_self_checks tooltests
mkdir -p build/tools
PROJECT_TOOL_CHECKS=1 run_suite tools "The checks of new and watch"
