#!/usr/bin/env bash
# lane.sh HOW: a lane of .ci/run that ends as HOW says: passes, fails (exit status 1), or is
# interrupted (killed by SIGINT, as Ctrl-C does) or terminated (SIGTERM). .ci/run, given it as its
# command runner (CI_PROJECT), must pass only the first.
echo "lane $1"
case $1 in
    passes) exit 0 ;;
    fails) exit 1 ;;
    interrupted) trap - INT && kill -INT $$ ;;
    terminated) kill -TERM $$ ;;
esac
exit 2
