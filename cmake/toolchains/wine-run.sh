#!/bin/sh
# usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENT...]
#
# Runs a Windows console program under Wine with the Wine prefix PREFIX, so that a run touches
# nothing in the user's home. Wine's own messages are switched off: what the program prints is all
# that appears. A missing prefix is created first, under a lock, so that programs started side by
# side (ctest --parallel) neither race to create it nor see its creation messages.
set -e
WINEPREFIX=$(realpath -m "$1")
shift
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # shellcheck disable=SC2016 # expanded by the inner shell
    flock "$WINEPREFIX.lock" sh -c '
        [ -f "$WINEPREFIX/system.reg" ] && exit 0
        wine wineboot --init && wineserver --wait' >/dev/null 2>&1
fi
exec wine "$@"
