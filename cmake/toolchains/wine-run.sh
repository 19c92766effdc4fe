#!/bin/sh
# usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENT...]
#
# Runs a Windows console program under Wine with the Wine prefix PREFIX, so that a run touches
# nothing in the user's home. Wine's own messages are switched off: what the program prints is all
# that appears. A missing prefix is created first, under a lock, so that programs started side by
# side (ctest --parallel) neither race to create it nor see its creation messages.
#
# Windows paths are limited to 260 characters, and a build tree in a deep checkout is longer than
# that. So the folder that holds PREFIX (the build tree) is Wine's drive m: as well: Wine names
# the working directory and the program from the deepest drive that holds them (m:\tests, not
# Z:\home\...\build\mingw\tests), and the coverage runtime is told to write the data files, whose
# Linux paths are compiled into the program, through m: too.
set -e
WINEPREFIX=$(realpath -m "$1")
shift
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
build_tree=$(dirname "$WINEPREFIX")

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$build_tree"
    # shellcheck disable=SC2016 # expanded by the inner shell
    flock "$WINEPREFIX.lock" sh -c '
        [ -f "$WINEPREFIX/system.reg" ] && exit 0
        wine wineboot --init && wineserver --wait' >/dev/null 2>&1
fi
if [ ! -L "$WINEPREFIX/dosdevices/m:" ]; then
    ln -sfn "$build_tree" "$WINEPREFIX/dosdevices/m:"
fi

if [ -z "${GCOV_PREFIX+set}" ]; then
    # Strip every folder of the build tree's path from the data files' paths, and put m: before
    # what is left.
    GCOV_PREFIX=m:
    GCOV_PREFIX_STRIP=$(printf '%s' "$build_tree" | tr -cd / | wc -c)
    export GCOV_PREFIX GCOV_PREFIX_STRIP
else
    # A Linux folder given by the caller: through drive z:, which is the whole filesystem.
    case $GCOV_PREFIX in /*) export GCOV_PREFIX="z:$GCOV_PREFIX" ;; esac
fi
exec wine "$@"
