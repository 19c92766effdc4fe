# about: cross-build every program for Windows (MinGW-w64) and run the test suite under Wine
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
check_jobs

CPPUTEST_VERSION=4.0
TRIPLET=x86_64-w64-mingw32
# The framework built for MinGW lives outside the source tree and is built once per machine.
# The preset "mingw" names the same folder; another one can be given with CPPUTEST_MINGW_ROOT.
CPPUTEST_MINGW_ROOT=${CPPUTEST_MINGW_ROOT:-$HOME/.cache/cpputest-mingw/$CPPUTEST_VERSION-$TRIPLET}

# as_root COMMAND...: runs a command as root, through sudo when needed.
as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# fail_with_log LOG: stops, showing the end of a step's log.
fail_with_log() {
    echo "error: building CppUTest for MinGW failed; the end of its log:" >&2
    tail -n 30 "$1" >&2
    exit 1
}

# remove_old_source_lists: an earlier version of this lane added source package entries to the
# machine's apt lists; they go. (apt drops their downloaded lists at its next update.)
remove_old_source_lists() {
    local file
    for file in /etc/apt/sources.list.d/project-deb-src.sources /etc/apt/sources.list.d/project-deb-src.list; do
        [[ -e $file ]] || continue
        echo "Removing $file, which an earlier version of this lane added"
        as_root rm -f "$file"
    done
}

# private_source_lists DIR: when apt knows no source package cpputest, sets apt_options to an apt
# setup of its own in DIR (source lists, lists and cache folders) for `apt-get source`, leaving
# the machine's apt configuration as it is. Its entries are deb-src copies of every entry of the
# machine's apt lists for this Debian release (its suites name the release's codename).
apt_options=()
private_source_lists() {
    apt-cache showsrc cpputest >/dev/null 2>&1 && return 0
    local dir=$1 file codename lists=/etc/apt/sources.list.d
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    # deb822 lists: one entry is one paragraph; comment lines are left out.
    for file in "$lists"/*.sources; do
        [[ -f $file ]] || continue
        awk -v codename="$codename" 'BEGIN { RS = ""; FS = "\n" }
            $0 ~ ("(^|\n)Suites:[^\n]*[ \t]" codename "([ \t-]|\n|$)") {
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^#/) continue
                    print ($i ~ /^Types:/ ? "Types: deb-src" : $i)
                }
                print ""
            }' "$file"
    done >"$dir/sources.list.d/deb-src.sources"
    # One-line lists (as debootstrap writes them): each "deb" line of this release, as "deb-src".
    for file in /etc/apt/sources.list "$lists"/*.list; do
        [[ -f $file ]] || continue
        awk -v codename="$codename" '$1 == "deb" {
                for (i = 2; i <= NF; i++)
                    if ($i ~ ("^" codename "(-|$)")) { $1 = "deb-src"; print; next }
            }' "$file"
    done >"$dir/sources.list"
    if [[ ! -s $dir/sources.list.d/deb-src.sources && ! -s $dir/sources.list ]]; then
        echo "error: apt's lists hold no entry for Debian $codename to take source packages from;" \
            "add a deb-src entry for cpputest"
        return 1
    fi
    apt_options=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/sources.list.d"
        -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache")
    apt-get "${apt_options[@]}" update -qq </dev/null
}

# ensure_cpputest_mingw: builds CppUTest's libraries, the framework and its extension library
# (the mock; its own tests off), from Debian's source package with the project's MinGW toolchain
# and installs them into CPPUTEST_MINGW_ROOT, unless an earlier run did (a cache of an earlier
# version of this lane, without the extension library, is built again). They are built without
# optimisation (the build type None adds no flags): that takes about a quarter less time than
# -O3, and the framework's own speed is lost in the time Wine takes to start each program. Every
# clone of the user's shares that folder: the check and the build hold the lock
# CPPUTEST_MINGW_ROOT.lock, so a second run at once waits and uses what the first built.
ensure_cpputest_mingw() {
    local lock
    mkdir -p "$(dirname "$CPPUTEST_MINGW_ROOT")"
    exec {lock}>>"$CPPUTEST_MINGW_ROOT.lock"
    if ! flock --nonblock "$lock"; then
        echo "Waiting for another run to finish building CppUTest for MinGW in $CPPUTEST_MINGW_ROOT ..."
        flock "$lock"
    fi
    if [[ -f $CPPUTEST_MINGW_ROOT/lib/libCppUTest.a && -f $CPPUTEST_MINGW_ROOT/lib/libCppUTestExt.a ]]; then
        echo "CppUTest $CPPUTEST_VERSION for MinGW: $CPPUTEST_MINGW_ROOT (built earlier)"
        exec {lock}>&-
        return 0
    fi
    local toolchain=$PWD/cmake/toolchains/mingw-w64-x86_64.cmake
    cpputest_work=$(mktemp -d)
    chmod 755 "$cpputest_work" # apt's download user (_apt) reaches its lists through it
    local work=$cpputest_work log=$cpputest_work/build.log
    echo "Building CppUTest $CPPUTEST_VERSION for MinGW from Debian's source package..."
    {
        private_source_lists "$work/apt" &&
            (cd "$work" && apt-get "${apt_options[@]}" source -qq cpputest)
    } >"$log" 2>&1 </dev/null || fail_with_log "$log"
    local source=$work/cpputest-$CPPUTEST_VERSION
    if [[ ! -d $source ]]; then
        echo "error: Debian's source package is not CppUTest $CPPUTEST_VERSION:" "$work"/cpputest-* >&2
        exit 1
    fi
    {
        cmake -S "$source" -B "$work/build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=None \
            -DCMAKE_INSTALL_PREFIX="$work/install" \
            -DTESTS=OFF -DBUILD_TESTING=OFF -DEXTENSIONS=ON -DCOVERAGE=OFF -DWERROR=OFF &&
            cmake --build "$work/build" --parallel "$(build_jobs)" &&
            cmake --install "$work/build"
    } >>"$log" 2>&1 || fail_with_log "$log"
    # Renamed to its final name only when complete (copied beside it first: the scratch folder
    # may be on another filesystem), so an interrupted build is redone next time.
    rm -rf "$CPPUTEST_MINGW_ROOT" "$CPPUTEST_MINGW_ROOT.new"
    mv "$work/install" "$CPPUTEST_MINGW_ROOT.new"
    mv -T "$CPPUTEST_MINGW_ROOT.new" "$CPPUTEST_MINGW_ROOT"
    exec {lock}>&-
    echo "CppUTest $CPPUTEST_VERSION for MinGW: $CPPUTEST_MINGW_ROOT"
}

build=build/mingw
prefix=$build/wine-prefix
wine_run=(sh cmake/toolchains/wine-run.sh "$prefix")
setup_output=$build/wine-prefix-setup.txt
setup_pid=""
cpputest_work=""
suite_done=false

# start_prefix_setup: sets the Wine prefix up in the background (wine-run.sh without a program),
# its messages in setup_output. The set-up mostly waits (for wineboot's processes, then for its
# server to exit), so it runs while CppUTest and the tree build. It is a session and process
# group of its own, whose id is setup_pid (the lane's shell has no job control, so the background
# process is no group's leader and setsid makes it one without forking), so that
# stop_prefix_setup ends the whole of it; clean_up then stops its Wine server as any other.
start_prefix_setup() {
    mkdir -p "$build"
    setsid "${wine_run[@]}" </dev/null >"$setup_output" 2>&1 &
    setup_pid=$!
}

# wait_for_prefix_setup: waits for the set-up and stops the lane with its messages when it failed.
wait_for_prefix_setup() {
    local status=0
    wait "$setup_pid" || status=$?
    setup_pid=""
    if ((status != 0)); then
        cat "$setup_output" >&2
        echo "error: setting up the Wine prefix $prefix failed (exit status $status)" >&2
        exit 1
    fi
}

# stop_prefix_setup: a set-up still running when the lane ends (interrupted, or stopped by a
# failed step) is killed with everything it started, so that none of it outlives the lane; an
# interrupted set-up leaves no marker, and the next run makes the prefix afresh.
stop_prefix_setup() {
    [[ -n $setup_pid ]] || return 0
    kill -KILL -- "-$setup_pid" 2>/dev/null || true
    wait "$setup_pid" 2>/dev/null || true
    setup_pid=""
}

# clean_up: what the lane leaves outside the build tree goes when it ends, however it ends: the
# framework's scratch download (with its apt lists) and build, and the folder that Debian's Wine
# server makes for its socket (${TMPDIR:-/tmp}/wine-XXXXXX, named in the prefix's file
# "wineserver"; made anew when missing).
clean_up() {
    [[ -n $cpputest_work ]] && rm -rf "$cpputest_work"
    stop_prefix_setup
    [[ -f $prefix/wineserver ]] || return 0
    local server_dir
    WINEPREFIX=$(realpath "$prefix") wineserver --kill >/dev/null 2>&1 || true
    server_dir=$(<"$prefix/wineserver")
    if [[ $server_dir =~ ^wine-[A-Za-z0-9]+$ ]]; then
        rm -rf "${TMPDIR:-/tmp}/$server_dir"
    fi
}
trap clean_up EXIT

# interrupted SIGNAL: an interrupted run says so and gives no verdict. A report of ctest that the
# run had begun is removed (the JUnit report) or marked as incomplete (the log).
interrupted() {
    trap - INT TERM
    if ! $suite_done; then
        rm -f "$build/junit.xml"
        [[ -f $build/ctest.log ]] && echo "---- INTERRUPTED: this log is incomplete ----" >>"$build/ctest.log"
    fi
    echo "The Windows lane was INTERRUPTED ($1): no verdict." >&2
    exit 130
}
trap 'interrupted SIGINT' INT
trap 'interrupted SIGTERM' TERM

# The reports of an earlier run go first, before anything can stop this one: none can pass for
# this run's.
lock_build mingw
rm -f "$build/junit.xml" "$build/ctest.log"

ensure_packages_of windows

# The preset names the framework's default folder; another one is given to CMake when the build
# folder is configured afresh or was configured with another, and the framework's two libraries
# are then looked up again in it (the cache keeps the paths found in the old one). (Asked before
# the prefix's set-up starts: a build folder configured for another checkout is removed here,
# prefix and all.)
configure_options=()
if needs_configure mingw ||
    [[ $(<"$build/CMakeCache.txt") != *$'\n'"CPPUTEST_ROOT:PATH=$CPPUTEST_MINGW_ROOT"$'\n'* ]]; then
    configure_options=(-DCPPUTEST_ROOT="$CPPUTEST_MINGW_ROOT" -UCPPUTEST_LIBRARY -UCPPUTEST_EXT_LIBRARY)
fi

start_prefix_setup
remove_old_source_lists
ensure_cpputest_mingw
build_preset mingw "${configure_options[@]}"

# The prefix's set-up (start_prefix_setup) ends before any program runs, and one Wine server then
# stays up for the whole run (until clean_up stops it): a server that exits once no program has
# run for a few seconds fails a program that starts while it shuts down. A server left by another
# use of the prefix is waited for first. The first program that the server sees starts Wine's own
# processes (services.exe and others), which then live as long as it and keep the output they
# inherit: they are started here, with /dev/null, not by a program of ctest, whose output pipe
# they would keep open, so that ctest would wait forever.
wait_for_prefix_setup
WINEPREFIX=$(realpath "$prefix") wineserver --wait || true
if ! WINEPREFIX=$(realpath "$prefix") wineserver --persistent </dev/null >/dev/null 2>&1 ||
    ! "${wine_run[@]}" wineboot </dev/null >/dev/null 2>&1; then
    echo "error: starting the Wine server of $prefix failed" >&2
    exit 1
fi

# The lane's known-bad inputs under Wine first (tests/self_checks.tsv).
run_self_checks windows

status=0
run_suite mingw "The test suite under Wine" --output-junit junit.xml || status=$?
suite_done=true

# The clock-dependent test as this run saw it (the checks accept both outcomes).
printf '\nschedrunner.exe under Wine: '
"${wine_run[@]}" "$build/schedrunner/schedrunner.exe" </dev/null | tr -d '\r' | grep -E '^(OK|Errors) \(' || true

printf '\nCoverage of the library units, read back on Linux from the data the .exe programs wrote:\n'
coverage_status=0
if check_coverage_data "$build"; then
    library_coverage "$build" "Library coverage: the test suite under Wine" --txt - || coverage_status=$?
else
    coverage_status=1
fi

# Failures are named last, where the end of a long log shows them, as the JUnit report gives them;
# a report that is missing, names no test or names a failure fails the lane whatever ctest's
# status. A test fails the lane the first time it fails: none runs twice.
report_status=0
failed=$(python3 -c 'import sys, xml.etree.ElementTree as ET
try:
    cases = list(ET.parse(sys.argv[1]).iter("testcase"))
except (OSError, ET.ParseError) as error:
    sys.exit(f"(no readable JUnit report: {error})")
failed = [case.get("name") for case in cases if case.get("status") == "fail"]
print("\n".join(failed + [case.get("name") + " (not run: " + case.find("skipped").get("message") + ")"
    for case in cases if case.get("status") == "notrun"]) if cases else "(the report names no test)")
sys.exit(1 if failed or not cases else 0)' "$build/junit.xml" 2>&1) || report_status=$?
if ((status != 0 || report_status != 0)); then
    printf '\nTests that failed under Wine (their output is above; from %s):\n%s\n' "$build/junit.xml" "$failed"
fi
if ((status != 0 || report_status != 0 || coverage_status != 0)); then
    echo "The Windows lane FAILED." >&2
    exit 1
fi
echo "The Windows lane passed."
