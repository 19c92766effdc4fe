# about: mutation testing: small faults of the library units, all compiled into one build and switched on one at a time, each tried on the tests that execute it
set -euo pipefail
source tools/lib/common.sh
ensure_packages_of mutation
check_jobs
lock_build mutation
configured_here mutation || true # a build folder copied from another checkout is removed
# The library units, as build/default reads them from the libraries' folders (library_units).
lock_build default
if needs_configure default; then
    echo "Configuring build/default for its list of the library units ..."
    cmake --preset default >build/default.log 2>&1 </dev/null || { show_log_end build/default.log; exit 1; }
fi

# changed_against [--behind] UNIT SED_SCRIPT MUTATION_OPTION...: runs tools/mutation.py --changed as if this
# tree's library units were committed with UNIT edited by SED_SCRIPT: git's HEAD is a scratch
# repository's commit of them (this checkout's own repository is not touched), so the reverse
# of the edit is what `git diff HEAD` shows, in the form git gives it. The user's git settings
# are left out of the scratch commit; a diff.mnemonicPrefix is set, which changes the names a
# diff gives its two sides.
# With --behind, that commit is HEAD's parent, HEAD holds this tree's units as they are, and the
# run is --changed HEAD~1: the lines changed since a commit before HEAD.
# The scratch repository is build/mutation-base (this command holds build/mutation's lock),
# removed before and after, and by an interrupt.
changed_against() {
    local behind=''
    [[ $1 == --behind ]] && behind=$1 && shift
    local unit=$1 script=$2 base=$PWD/build/mutation-base status=0
    shift 2
    rm -rf "$base"
    mkdir -p "$base"
    (
        export GIT_DIR=$base/git GIT_WORK_TREE=$PWD GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
        git init -q
        mapfile -t units < <(library_units)
        git add -- "${units[@]}"
        git update-index --cacheinfo "100644,$(sed "$script" "$unit" | git hash-object -w --stdin),$unit"
        git -c user.name=mutation -c user.email=mutation@localhost commit -q --no-verify -m base
        since=HEAD
        if [[ -n $behind ]]; then
            git add -- "$unit"
            git -c user.name=mutation -c user.email=mutation@localhost commit -q --no-verify -m "as it is"
            since=HEAD~1
        fi
        GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=diff.mnemonicPrefix GIT_CONFIG_VALUE_0=true \
            python3 tools/mutation.py --changed "$since" ${JOBS:+--jobs "$JOBS"} "$@"
    ) || status=$?
    rm -rf "$base"
    return "$status"
}

# The lane's known-bad inputs run before a whole run (no argument; JOBS sets the jobs), as CI's.
# An interrupt (Ctrl-C, or INT or TERM to this command alone) ends them at once: they run as a
# job of their own, whose programs the trap ends (a mutation.py among them ends its own first)
# and waits for. mutation.py, which replaces this shell for the real run, ends its own programs.
# running_in_group PGID: true while a program of the process group runs (one that has ended but
# is not yet reaped does not count).
running_in_group() {
    local stat fields state pgrp
    for stat in /proc/[0-9]*/stat; do
        { read -r fields <"$stat"; } 2>/dev/null || continue
        read -r state _ pgrp _ <<<"${fields##*) }"
        [[ $pgrp == "$1" && $state != Z ]] && return 0
    done
    return 1
}
interrupted() {
    local waited=0
    if [[ -n $rows ]]; then
        kill -TERM -- "-$rows" 2>/dev/null || true
        while running_in_group "$rows" && ((waited++ < 150)); do sleep 0.1; done
        rm -rf build/mutation-base
    fi
    echo "The mutation run was interrupted during its known-bad inputs: no verdict."
    exit 130
}
if (($# == 0)); then
    rows=
    trap interrupted INT TERM
    set -m
    run_self_checks mutation &
    rows=$!
    set +m
    wait "$rows"
    trap - INT TERM
fi

# page_script: the path of the bundle of the npm package mutation-testing-elements, which shows the
# run's report as a page (build/mutation-report.html), or nothing when it cannot be had. It is
# fetched once per machine from the npm registry, checked against the integrity the registry
# published for that version (pinned here), and kept in the cache folder below, renamed into place
# only when whole. Where the registry cannot be reached, the run says so and writes the JSON
# report alone: the page shows the verdict, it is not part of it.
ELEMENTS_VERSION=3.9.0
ELEMENTS_INTEGRITY=sha512-3G4GhBO8Wc/ZrqOJ5uT8AbM1h/ew9kfX0MIlpy59gWu/amMZyKH3TreKAOMwwXNibhZMOL7A3n5nFvhYWLdtYQ==
page_script() {
    local dir=${XDG_CACHE_HOME:-$HOME/.cache}/mutation-testing-elements/$ELEMENTS_VERSION
    local script=$dir/mutation-test-elements.js
    if [[ ! -f $script ]]; then
        echo "Fetching the report page's npm package mutation-testing-elements $ELEMENTS_VERSION into $dir ..." >&2
        mkdir -p "$dir"
        python3 - "$ELEMENTS_VERSION" "$ELEMENTS_INTEGRITY" "$script" <<'FETCH' || return 0
import base64, hashlib, io, os, sys, tarfile, urllib.request
version, integrity, script = sys.argv[1:]
url = f"https://registry.npmjs.org/mutation-testing-elements/-/mutation-testing-elements-{version}.tgz"
try:
    package = urllib.request.urlopen(url, timeout=60).read()
except OSError as error:
    sys.exit(f"error: fetching {url} failed: {error}")
if "sha512-" + base64.b64encode(hashlib.sha512(package).digest()).decode() != integrity:
    sys.exit(f"error: {url} is not the package whose integrity is pinned in tools/mutation.sh")
with tarfile.open(fileobj=io.BytesIO(package)) as archive:
    bundle = archive.extractfile("package/dist/mutation-test-elements.js").read()
with open(f"{script}.{os.getpid()}", "wb") as out:
    out.write(bundle)
os.replace(f"{script}.{os.getpid()}", script)
FETCH
    fi
    echo "$script"
}
script=$(page_script)
page=()
if [[ -n $script ]]; then
    page=(--page-script "$script")
else
    echo "note: without mutation-testing-elements, this run writes its report as JSON alone (build/mutation-report.json)" >&2
fi

# Options go to the engine: --changed [BASE], --jobs N (JOBS too), --only TEXT, --list, and
# --equivalents FILE and --canary-expected FILE, which the known-bad inputs use.
exec python3 tools/mutation.py ${JOBS:+--jobs "$JOBS"} "${page[@]}" "$@"
