# staged_commit.sh suite|mutant: run by in_copy (tools/tooltests.sh) in a copy of the checkout,
# which it makes a git repository of its own with the pre-commit hook installed (./project hooks
# install), or finds one as a previous use left it (--keep-git): then everything the copy holds now
# is staged (undoing what a previous use staged) and committed, so the commit the hook compares
# with is the checkout as it is. It then stages a change to scheduler_c/src/Date.c that the hook
# must refuse, puts the working tree's file back as it was committed, and commits: the hook must
# judge what is staged, not the working tree, and so refuse. Ends with git commit's status.
#   suite   Date_compare's operands swapped: the suite fails
#   mutant  a comment after Date_compare's test: that line's mutant '>=' -> '>', listed as
#           equivalent for the line as it was, survives unlisted
set -eu
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=check GIT_AUTHOR_EMAIL=check@localhost \
    GIT_COMMITTER_NAME=check GIT_COMMITTER_EMAIL=check@localhost
[ -d .git ] || git init -q
rm -f .git/index.lock # a commit that a previous use's interruption left unfinished
git add -A
git commit -q --no-verify --allow-empty -m "as the checkout is"
# Installed once: the install builds the staged content in the hook's scratch tree, which a
# repository kept from a previous use holds already (its hook is replaced if it is not today's).
hook=$(git rev-parse --git-path hooks/pre-commit)
if ! cmp -s tools/hooks/pre-commit "$hook"; then
    rm -f "$hook"
    ./project hooks install >/dev/null
fi
unit=scheduler_c/src/Date.c
case $1 in
    suite) sed -i 's|return clamped_gap(lhs.date_time, rhs.date_time);|return clamped_gap(rhs.date_time, lhs.date_time);|' "$unit" ;;
    mutant) sed -i 's|if (lhs.date_time >= rhs.date_time)$|& /* the later one first */|' "$unit" ;;
esac
git diff --quiet -- "$unit" && { echo "staged_commit.sh: the change of $unit did not apply" >&2; exit 3; }
git add "$unit"
git show "HEAD:$unit" >"$unit" # the working tree as committed: only the index holds the change
git commit -q -m "a change the hook must refuse"
