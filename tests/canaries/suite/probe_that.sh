#!/bin/sh
# probe_that.sh PROBE [--list | [--without-failure] WAY:CASE]: the out-of-memory probe PROBE, as its
# check runs it through an emulator, listing one case of its own for each WAY, in which the probe
# stops for want of memory otherwise than the library does; the out-of-memory check must refuse
# them all (tests/self_checks.tsv):
#   exits              with exit status 1, not by abort()
#   crashes            killed by SIGSEGV, not by abort()
#   names_another_line its standard-error line naming line 0 of the unit
#   writes_everything  having written all that the call writes when every allocation is granted
probe=$1
shift
case=Scheduler_add_event.node
if [ "$1" = --list ]; then
    listed=$("$probe" --list | grep "^$case ") || exit 1
    for way in exits crashes names_another_line writes_everything; do echo "$way:$listed"; done
    exit 0
fi
granted=
if [ "$1" = --without-failure ]; then
    granted=$1
    shift
fi
way=${1%%:*}
# What the probe writes, its markers naming the case as listed here.
run() { "$probe" "$@" "$case" | sed "s/ of $case / of $way:$case /"; }
if [ -n "$granted" ]; then
    run --without-failure
    exit 0
fi
case $way in
    exits) run; exit 1 ;;
    crashes) run; kill -SEGV $$ ;;
    names_another_line) { run 2>&1 1>&3 | sed 's/:[0-9]*$/:0/' >&2; } 3>&1; kill -ABRT $$ ;;
    writes_everything) run --without-failure | sed 's/ is granted$/ fails/'; "$probe" "$case" >/dev/null; kill -ABRT $$ ;;
esac
exit 2
