# The lanes of the Linux cross targets (tools/i686.sh, tools/s390x.sh): a lane sources this after
# tools/lib/common.sh and calls cross_lane. It lives outside tools/*.sh, so ./project never takes
# it for a command.

# The lane's target, set by cross_lane: the preset (and lane) name, Debian's architecture, its
# multiarch triplet.
target='' architecture='' triplet=''

# CppUTest for the target is Debian's own build of it, the libcpputest-dev package of the target's
# architecture at the version installed here, unpacked (never installed: the machine gets no
# foreign architecture) into a folder outside the source tree, once per machine. The target's
# preset names the same folder.
CPPUTEST_VERSION=4.0
cpputest_root=''

# private_binary_lists DIR: sets apt_options to an apt setup of its own in DIR (lists, cache, an
# empty package status) for the architecture alone, leaving the machine's apt as it is. Its
# entries are those of the machine's apt lists for this Debian release (its suites name the
# release's codename); translations are not fetched.
apt_options=()
private_binary_lists() {
    local dir=$1 file codename lists=/etc/apt/sources.list.d
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    : >"$dir/status"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    # deb822 lists: one entry is one paragraph; comment lines and any limit to architectures go.
    for file in "$lists"/*.sources; do
        [[ -f $file ]] || continue
        awk -v codename="$codename" 'BEGIN { RS = ""; FS = "\n" }
            $0 ~ ("(^|\n)Suites:[^\n]*[ \t]" codename "([ \t-]|\n|$)") && $0 ~ /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ {
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^(#|Architectures:)/) continue
                    print ($i ~ /^Types:/ ? "Types: deb" : $i)
                }
                print ""
            }' "$file"
    done >"$dir/sources.list.d/binary.sources"
    # One-line lists: each "deb" line of this release (an [arch=...] option dropped).
    for file in /etc/apt/sources.list "$lists"/*.list; do
        [[ -f $file ]] || continue
        awk -v codename="$codename" '$1 == "deb" {
                sub(/ \[[^]]*\]/, "")
                for (i = 2; i <= NF; i++)
                    if ($i ~ ("^" codename "(-|$)")) { print; next }
            }' "$file"
    done >"$dir/sources.list"
    if [[ ! -s $dir/sources.list.d/binary.sources && ! -s $dir/sources.list ]]; then
        echo "error: apt's lists hold no entry for Debian $codename to take packages from"
        return 1
    fi
    apt_options=(-o "APT::Architecture=$architecture" -o "APT::Architectures=$architecture"
        -o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/sources.list.d"
        -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" -o "Dir::State::status=$dir/status"
        -o "Acquire::Languages=none")
    apt-get "${apt_options[@]}" update -qq </dev/null
}

# ensure_cpputest: unpacks libcpputest-dev of the target's architecture into cpputest_root (its
# headers in include/, its libraries in lib/), unless an earlier run did. Every clone of the
# user's shares that folder: the check and the unpacking hold the lock cpputest_root.lock, so a
# second run at once waits and uses what the first unpacked.
cpputest_work=""
trap '[[ -z $cpputest_work ]] || rm -rf "$cpputest_work"' EXIT
ensure_cpputest() {
    local lock version
    mkdir -p "$(dirname "$cpputest_root")"
    exec {lock}>>"$cpputest_root.lock"
    if ! flock --nonblock "$lock"; then
        echo "Waiting for another run to finish unpacking CppUTest for $architecture in $cpputest_root ..."
        flock "$lock"
    fi
    if [[ -f $cpputest_root/lib/libCppUTest.a ]]; then
        echo "CppUTest $CPPUTEST_VERSION for $architecture: $cpputest_root (unpacked earlier)"
        exec {lock}>&-
        return 0
    fi
    version=$(dpkg-query -W -f='${Version}' libcpputest-dev)
    if [[ $version != "$CPPUTEST_VERSION"-* ]]; then
        echo "error: the installed libcpputest-dev is $version, not CppUTest $CPPUTEST_VERSION" >&2
        exit 1
    fi
    cpputest_work=$(mktemp -d)
    chmod 755 "$cpputest_work" # apt's download user (_apt) reaches its lists through it
    local work=$cpputest_work log=$cpputest_work/fetch.log
    echo "Unpacking Debian's libcpputest-dev $version for $architecture ..."
    if ! {
        private_binary_lists "$work/apt" &&
            (cd "$work" && apt-get "${apt_options[@]}" download -qq "libcpputest-dev=$version") &&
            dpkg-deb -x "$work"/libcpputest-dev_*.deb "$work/unpacked"
    } >"$log" 2>&1 </dev/null; then
        echo "error: fetching libcpputest-dev for $architecture failed; the end of its log:" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
    mkdir "$work/root"
    mv "$work/unpacked/usr/include" "$work/root/include"
    mv "$work/unpacked/usr/lib/$triplet" "$work/root/lib"
    # Renamed to its final name only when complete (moved beside it first: the scratch folder may
    # be on another filesystem), so an interrupted run unpacks it again next time.
    rm -rf "$cpputest_root" "$cpputest_root.new"
    mv "$work/root" "$cpputest_root.new"
    mv -T "$cpputest_root.new" "$cpputest_root"
    exec {lock}>&-
    echo "CppUTest $CPPUTEST_VERSION for $architecture: $cpputest_root"
}

# configured_with OPTION...: true when build/$target's cache holds each -DNAME=VALUE of the options.
configured_with() {
    local option name cache
    cache=$(<"build/$target/CMakeCache.txt")
    for option in "$@"; do
        name=${option#-D}
        name=${name%%=*}
        [[ $cache =~ $'\n'"$name":[A-Z]*=([^$'\n']*) && ${BASH_REMATCH[1]} == "${option#*=}" ]] || return 1
    done
}

# cross_lane TARGET ARCHITECTURE TRIPLET [-DNAME=VALUE...]: the lane of a target: builds its preset
# (every program and the test suite, on the target's CppUTest; configured with the options when
# the build folder's cache does not hold them), runs the lane's known-bad inputs, then the suite.
cross_lane() {
    target=$1 architecture=$2 triplet=$3
    shift 3
    cpputest_root=$HOME/.cache/cpputest-debian/$CPPUTEST_VERSION-$triplet
    check_jobs
    # Whatever ends this run, no report of an earlier one is left to pass for its own.
    lock_build "$target"
    rm -f "build/$target/junit.xml" "build/$target/ctest.log"

    ensure_packages_of "$target"
    ensure_cpputest

    # The preset names the framework's folder below the home; another home is given to CMake when
    # the build folder was configured with another.
    local options=("-DCPPUTEST_ROOT=$cpputest_root" "$@")
    if needs_configure "$target" || ! configured_with "${options[@]}"; then
        build_preset "$target" "${options[@]}" -UCPPUTEST_LIBRARY
    else
        build_preset "$target"
    fi
    run_self_checks "$target"
    run_suite "$target" "The test suite on $target" --output-junit junit.xml
}
