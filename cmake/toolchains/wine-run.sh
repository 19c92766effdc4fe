#!/bin/sh
# usage: wine-run.sh PREFIX [PROGRAM.exe [ARGUMENT...]]
#
# Runs a Windows console program under Wine with the Wine prefix PREFIX, so that a run touches
# nothing in the user's home. Wine's own messages are switched off: what the program prints is all
# that appears. Without a program, it only makes sure that the prefix is set up.
#
# The prefix is set up once, under a lock, and counts as ready only when its marker file exists:
# that is written last, after the Wine server of the set-up has exited. The server writes the
# prefix's registry files as it shuts down, and a program started against a server that is
# shutting down fails ("recvmsg: Connection reset by peer", "a wine server seems to be running,
# but I cannot connect to it"); so programs started side by side (ctest --parallel) wait for the
# whole set-up, and then each meets no server or one that is running.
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
ready=$WINEPREFIX/.set-up-complete

if [ ! -f "$ready" ]; then
    mkdir -p "$build_tree"
    # Wine's set-up messages go to PREFIX.log, shown only when the set-up fails. A prefix without
    # the marker is what an interrupted set-up left: its server is stopped and it is made afresh.
    # shellcheck disable=SC2016 # expanded by the inner shell
    if ! flock "$WINEPREFIX.lock" sh -c '
        [ -f "$1" ] && exit 0
        exec >"$WINEPREFIX.log" 2>&1
        if [ -d "$WINEPREFIX" ]; then
            wineserver --kill 2>/dev/null || true
            rm -rf "$WINEPREFIX"
        fi
        wine wineboot --init && wineserver --wait &&
            ln -s "$2" "$WINEPREFIX/dosdevices/m:" && : >"$1"' sh "$ready" "$build_tree" </dev/null; then
        echo "error: setting up the Wine prefix $WINEPREFIX failed; the end of $WINEPREFIX.log:" >&2
        tail -n 20 "$WINEPREFIX.log" >&2
        exit 1
    fi
fi
[ $# -gt 0 ] || exit 0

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
