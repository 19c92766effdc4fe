#!/bin/sh
# output_that.sh WAY: a stand-in program for the closed-output check of tests/check_programs.py,
# run through it as an emulator (tests/self_checks.tsv). It ends as barerunner does (exit status
# 1) unless its standard output is set up the way WAY fails on; then it ends with exit status 3:
#   needs_open_output      fails when standard output is closed
#   needs_writable_output  fails when a write to standard output fails (/dev/full)
case $1 in
    needs_open_output) { true 3>&1; } 2>/dev/null || exit 3 ;;
    needs_writable_output) printf 'report\n' 2>/dev/null || exit 3 ;;
esac
exit 1
