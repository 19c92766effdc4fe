# about: cross-build every program for Windows (MinGW-w64) and run the test suite under Wine
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
check_jobs

MINGW_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev)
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

# ensure_source_lists: makes `apt-get source` work. When apt knows no source package yet, every
# entry of the deb822 lists for this Debian release (its suites name the release's codename) is
# repeated as a source entry, in a file of its own.
ensure_source_lists() {
    apt-cache showsrc cpputest >/dev/null 2>&1 && return 0
    local file codename lists=/etc/apt/sources.list.d
    local deb822=$lists/project-deb-src.sources one_line=$lists/project-deb-src.list
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    echo "Adding source package entries to the apt lists, as deb-src copies of this release's entries"
    # deb822 lists: one entry is one paragraph; comment lines are left out.
    for file in "$lists"/*.sources; do
        [[ -f $file && $file != "$deb822" ]] || continue
        awk -v codename="$codename" 'BEGIN { RS = ""; FS = "\n" }
            $0 ~ ("(^|\n)Suites:[^\n]*[ \t]" codename "([ \t-]|\n|$)") {
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^#/) continue
                    print ($i ~ /^Types:/ ? "Types: deb-src" : $i)
                }
                print ""
            }' "$file"
    done | as_root tee "$deb822" >/dev/null
    # One-line lists (as debootstrap writes them): each "deb" line of this release, as "deb-src".
    for file in /etc/apt/sources.list "$lists"/*.list; do
        [[ -f $file && $file != "$one_line" ]] || continue
        awk -v codename="$codename" '$1 == "deb" {
                for (i = 2; i <= NF; i++)
                    if ($i ~ ("^" codename "(-|$)")) { $1 = "deb-src"; print; next }
            }' "$file"
    done | as_root tee "$one_line" >/dev/null
    for file in "$deb822" "$one_line"; do
        if [[ -s $file ]]; then echo "  $file"; else as_root rm -f "$file"; fi
    done
    as_root apt-get update -qq
    if ! apt-cache showsrc cpputest >/dev/null 2>&1; then
        echo "error: apt finds no source package cpputest; add a deb-src entry to the apt lists" >&2
        exit 1
    fi
}

# ensure_cpputest_mingw: builds CppUTest's library (its own tests off) from Debian's source
# package with the project's MinGW toolchain and installs it into CPPUTEST_MINGW_ROOT, unless
# an earlier run did.
ensure_cpputest_mingw() {
    if [[ -f $CPPUTEST_MINGW_ROOT/lib/libCppUTest.a ]]; then
        echo "CppUTest $CPPUTEST_VERSION for MinGW: $CPPUTEST_MINGW_ROOT (built earlier)"
        return 0
    fi
    ensure_source_lists
    local toolchain=$PWD/cmake/toolchains/mingw-w64-x86_64.cmake
    cpputest_work=$(mktemp -d)
    chmod 755 "$cpputest_work" # apt's download user writes here
    local work=$cpputest_work log=$cpputest_work/build.log
    echo "Building CppUTest $CPPUTEST_VERSION for MinGW from Debian's source package..."
    (cd "$work" && apt-get source -qq cpputest) >"$log" 2>&1 || fail_with_log "$log"
    local source=$work/cpputest-$CPPUTEST_VERSION
    if [[ ! -d $source ]]; then
        echo "error: Debian's source package is not CppUTest $CPPUTEST_VERSION:" "$work"/cpputest-* >&2
        exit 1
    fi
    {
        cmake -S "$source" -B "$work/build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$work/install" \
            -DTESTS=OFF -DBUILD_TESTING=OFF -DEXTENSIONS=OFF -DCOVERAGE=OFF -DWERROR=OFF &&
            cmake --build "$work/build" --parallel "$(build_jobs)" &&
            cmake --install "$work/build"
    } >>"$log" 2>&1 || fail_with_log "$log"
    # Moved to its final name only when complete, so an interrupted build is redone next time.
    mkdir -p "$(dirname "$CPPUTEST_MINGW_ROOT")"
    rm -rf "$CPPUTEST_MINGW_ROOT"
    mv "$work/install" "$CPPUTEST_MINGW_ROOT"
    echo "CppUTest $CPPUTEST_VERSION for MinGW: $CPPUTEST_MINGW_ROOT"
}

build=build/mingw
prefix=$build/wine-prefix
cpputest_work=""

# clean_up: what the lane leaves outside the build tree goes when it ends, however it ends: the
# framework's scratch build, and the folder that Debian's Wine server makes for its socket
# (${TMPDIR:-/tmp}/wine-XXXXXX, named in the prefix's file "wineserver"; made anew when missing).
clean_up() {
    [[ -n $cpputest_work ]] && rm -rf "$cpputest_work"
    [[ -f $prefix/wineserver ]] || return 0
    local server_dir
    WINEPREFIX=$(realpath "$prefix") wineserver --kill >/dev/null 2>&1 || true
    server_dir=$(<"$prefix/wineserver")
    if [[ $server_dir =~ ^wine-[A-Za-z0-9]+$ ]]; then
        rm -rf "${TMPDIR:-/tmp}/$server_dir"
    fi
}
trap clean_up EXIT

ensure_packages "${BASE_PACKAGES[@]}" "${MINGW_PACKAGES[@]}"
ensure_cpputest_mingw

build_preset mingw -DCPPUTEST_ROOT="$CPPUTEST_MINGW_ROOT"

status=0
log=$build/ctest.log
echo "Running the test suite under Wine (log: $log) ..."
ctest --preset mingw --output-junit junit.xml --parallel "$(build_jobs)" </dev/null >"$log" 2>&1 || status=$?
# What failed, with its output, and ctest's closing lines.
grep -vE '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$)|^Test project ' "$log" || true
echo "JUnit report: $build/junit.xml"

# The clock-dependent test as this run saw it (the checks accept both outcomes).
wine_run=(sh cmake/toolchains/wine-run.sh "$build/wine-prefix")
printf '\nschedrunner.exe under Wine: '
"${wine_run[@]}" "$build/schedrunner/schedrunner.exe" </dev/null | tr -d '\r' | grep -E '^(OK|Errors) \(' || true

printf '\nCoverage of the library units, read back on Linux from the data the .exe programs wrote:\n'
coverage_status=0
if check_coverage_data "$build"; then
    library_coverage "$build" "Library coverage: the test suite under Wine" --txt - || coverage_status=$?
else
    coverage_status=1
fi

# Wine's server for the build tree's prefix stops by itself shortly after the last program.
WINEPREFIX=$(realpath "$build/wine-prefix") wineserver --wait || true

# Failures are named last, where the end of a long log shows them, and their tests run once more:
# only a test that fails again fails the lane (why: docs/windows.md).
if ((status != 0)); then
    failed=$(cat "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true)
    printf '\nTests that failed under Wine (their output is above):\n%s\n\nThe failed tests once more:\n' "$failed"
    if ctest --preset mingw --rerun-failed </dev/null; then
        printf '\nwarning: flaky under Wine, these tests failed once and passed when run again:\n%s\n' "$failed"
        status=0
    fi
fi
if ((status != 0 || coverage_status != 0)); then
    echo "The Windows lane FAILED." >&2
    exit 1
fi
echo "The Windows lane passed."
