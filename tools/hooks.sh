# about: the opt-in pre-commit hook: ./project hooks install|uninstall (it runs test and mutation --changed on what is staged)
set -euo pipefail
source tools/lib/common.sh

usage() {
    echo "usage: ./project hooks install|uninstall    (the pre-commit hook: ./project test and ./project mutation --changed HEAD on the staged content, in build/hook/tree)"
}
case ${1:-} in
    -h | --help) usage; exit 0 ;;
    install | uninstall | run) ;;
    *) usage >&2; exit 2 ;;
esac
(($# == 1)) || { usage >&2; exit 2; }
ensure_packages_of hooks

hook_script=tools/hooks/pre-commit
# Where git looks for the hook: core.hooksPath, or the repository's hooks folder (shared by all
# its worktrees).
installed=$(git rev-parse --path-format=absolute --git-path hooks/pre-commit)

# ours FILE: true when FILE is this project's hook.
ours() {
    [[ -f $1 ]] && cmp -s "$1" "$hook_script"
}

# The staged content is checked out into build/hook/tree, a scratch working tree of the same
# repository with an index of its own (build/hook/index). Only the files that differ from the
# last check are written, so its build folders build only what changed since.
tree=build/hook/tree
sync_staged() {
    local staged
    staged=$(git write-tree) # the index git commits (GIT_INDEX_FILE, as git gives it to the hook)
    mkdir -p "$tree"
    GIT_INDEX_FILE=$PWD/build/hook/index GIT_WORK_TREE=$PWD/$tree git read-tree -m -u "$staged"
}
# in_tree COMMAND...: runs COMMAND in the scratch tree, whose git commands see this repository
# with the staged content as its working tree.
in_tree() {
    (
        GIT_DIR=$(git rev-parse --absolute-git-dir)
        GIT_INDEX_FILE=$PWD/build/hook/index GIT_WORK_TREE=$PWD/$tree
        export GIT_DIR GIT_INDEX_FILE GIT_WORK_TREE
        cd "$tree"
        "$@"
    ) </dev/null
}

case $1 in
    install)
        if [[ -e $installed ]] && ! ours "$installed"; then
            echo "error: $installed is another pre-commit hook: not replaced (remove it first)" >&2
            exit 1
        fi
        mkdir -p "$(dirname "$installed")"
        cp "$hook_script" "$installed"
        chmod +x "$installed"
        echo "installed $installed: each commit first runs ./project test and ./project mutation --changed HEAD on what is staged"
        # The scratch tree's builds are made now, so that a commit rebuilds only what it changes.
        lock_build hook
        echo "Building the staged content once in $tree (build/hook.log) ..."
        sync_staged
        if ! { in_tree ./project test && in_tree ./project mutation --list; } >build/hook.log 2>&1; then
            echo "note: the staged content does not pass ./project test or build its mutants now (build/hook.log)"
        fi
        echo "git commit --no-verify skips the hook; ./project hooks uninstall removes it."
        ;;
    uninstall)
        if ! [[ -e $installed ]]; then
            echo "no pre-commit hook is installed ($installed)"
        elif ours "$installed"; then
            rm -f "$installed"
            rm -rf build/hook build/hook.log
            echo "removed $installed and the scratch tree build/hook/"
        else
            echo "error: $installed is another pre-commit hook, not this project's: left as it is" >&2
            exit 1
        fi
        ;;
    run) # the hook's own work
        lock_build hook
        sync_staged
        echo "pre-commit: ./project test on the staged content ($tree) ..."
        if ! in_tree ./project test >build/hook.log 2>&1; then
            grep -vE '^(Configuring|Building) build/' build/hook.log | tail -n 40 >&2
            echo "pre-commit: the commit is refused: the suite FAILED on the staged content (log: build/hook.log)." >&2
            exit 1
        fi
        if ! git rev-parse --verify --quiet HEAD >/dev/null; then
            echo "pre-commit: the first commit: no mutation of its changed lines (no HEAD to compare with)."
            exit 0
        fi
        echo "pre-commit: ./project mutation --changed HEAD on the staged content ..."
        if ! in_tree ./project mutation --changed HEAD >>build/hook.log 2>&1; then
            sed -n '/^Survivors on the changed lines:/,$p; /^error: /p' build/hook.log >&2
            echo "pre-commit: the commit is refused: the mutation run FAILED on the staged lines (log: build/hook.log)." >&2
            exit 1
        fi
        echo "pre-commit: passed: the suite, and every mutant of the staged lines killed."
        ;;
esac
