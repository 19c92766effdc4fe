# staged_commit.sh suite|mutant: run by in_copy (tools/tooltests.sh) in a throwaway copy of the
# checkout, which it makes a git repository of its own with the pre-commit hook installed
# (./project hooks install). It then stages a change to scheduler_c/src/Date.c that the hook must
# refuse, puts the working tree's file back as it was committed, and commits: the hook must judge
# what is staged, not the working tree, and so refuse. Ends with git commit's status.
#   suite   Date_compare's operands swapped: the suite fails
#   mutant  a comment after Date_compare's test: that line's mutant '>=' -> '>', listed as
#           equivalent for the line as it was, survives unlisted
set -eu
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=check GIT_AUTHOR_EMAIL=check@localhost \
    GIT_COMMITTER_NAME=check GIT_COMMITTER_EMAIL=check@localhost
git init -q
git add -A
git commit -q --no-verify -m "as the checkout is"
./project hooks install >/dev/null
unit=scheduler_c/src/Date.c
case $1 in
    suite) sed -i 's|return clamped_gap(lhs.date_time, rhs.date_time);|return clamped_gap(rhs.date_time, lhs.date_time);|' "$unit" ;;
    mutant) sed -i 's|if (lhs.date_time >= rhs.date_time)$|& /* the later one first */|' "$unit" ;;
esac
git diff --quiet -- "$unit" && { echo "staged_commit.sh: the change of $unit did not apply" >&2; exit 3; }
git add "$unit"
git show "HEAD:$unit" >"$unit" # the working tree as committed: only the index holds the change
git commit -q -m "a change the hook must refuse"
