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

# ensure_cpputest_mingw: builds CppUTest's library (its own tests off) from Debian's source
# package with the project's MinGW toolchain and installs it into CPPUTEST_MINGW_ROOT, unless
# an earlier run did.
ensure_cpputest_mingw() {
    if [[ -f $CPPUTEST_MINGW_ROOT/lib/libCppUTest.a ]]; then
        echo "CppUTest $CPPUTEST_VERSION for MinGW: $CPPUTEST_MINGW_ROOT (built earlier)"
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
# framework's scratch download (with its apt lists) and build, and the folder that Debian's Wine
# server makes for its socket (${TMPDIR:-/tmp}/wine-XXXXXX, named in the prefix's file
# "wineserver"; made anew when missing).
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

ensure_packages_of windows
remove_old_source_lists
ensure_cpputest_mingw

# The preset names the framework's default folder; another one is given to CMake when the build
# folder is configured afresh or was configured with another.
lock_build mingw
configure_options=()
if needs_configure mingw ||
    [[ $(<"$build/CMakeCache.txt") != *$'\n'"CPPUTEST_ROOT:PATH=$CPPUTEST_MINGW_ROOT"$'\n'* ]]; then
    configure_options=(-DCPPUTEST_ROOT="$CPPUTEST_MINGW_ROOT" -UCPPUTEST_LIBRARY)
fi
build_preset mingw "${configure_options[@]}"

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

# Failures are named last, where the end of a long log shows them. A test fails the lane the
# first time it fails: none runs twice.
if ((status != 0)); then
    printf '\nTests that failed under Wine (their output is above):\n%s\n' \
        "$(cat "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true)"
fi
if ((status != 0 || coverage_status != 0)); then
    echo "The Windows lane FAILED." >&2
    exit 1
fi
echo "The Windows lane passed."
