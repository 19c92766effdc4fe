# about: install the libraries (cmake --install) and build and run a small outside program against them, through find_package and through pkg-config
set -euo pipefail
source tools/lib/common.sh
no_options "$@"
ensure_packages_of package

# The libraries as the default preset builds them, installed into a prefix of this lane's own.
build_preset default
work=build/package
prefix=$work/install
lock_build package
rm -rf "$work"
echo "Installing the libraries into $prefix ..."
cmake --install build/default --prefix "$prefix" >"$work.log" 2>&1 || { show_log_end "$work.log"; exit 1; }

# build_consumer PREFIX WORK: builds examples/consumer in WORK as a user's own project builds it,
# against the libraries installed in PREFIX: with CMake's find_package, and with the compiler and
# pkg-config alone; then runs each build to its end and checks what the program's own lines say.
build_consumer() {
    local prefix=$1 work=$2 log=$2.log status=0 program line output flags
    rm -rf "$work" && mkdir -p "$work"
    echo "Building examples/consumer against $prefix with find_package(c_libraries CONFIG) (log: $log) ..."
    {
        cmake -S examples/consumer -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$PWD/$prefix" &&
            cmake --build "$work/cmake"
    } >"$log" 2>&1 </dev/null || { show_log_end "$log"; return 1; }
    echo "Building examples/consumer against $prefix with pkg-config c_libraries ..."
    read -r -a flags < <(PKG_CONFIG_PATH=$PWD/$prefix/lib/pkgconfig pkg-config --cflags --libs c_libraries) ||
        { echo "FAILED: pkg-config knows no c_libraries in $prefix" >&2; return 1; }
    cc -std=c11 -Wall -Wextra -Werror examples/consumer/consumer.c "${flags[@]}" -o "$work/pkg-config-consumer" \
        >>"$log" 2>&1 || { show_log_end "$log"; return 1; }
    for program in "$work/cmake/consumer" "$work/pkg-config-consumer"; do
        output=$("$program" </dev/null) || { echo "FAILED: $program ended with status $?" >&2; status=1; continue; }
        for line in "list: 3 words, found beta" "scheduler: 1 event at tick 42"; do
            [[ $output == *"$line"* ]] || { echo "FAILED: $program did not print \"$line\"" >&2; status=1; }
        done
    done
    return "$status"
}

# broken_install PIECE: a copy of the install with PIECE lost, for the lane's known-bad inputs:
# a public header, the pkg-config file, or the list library in that file's link line. Prints
# the copy's prefix.
broken_install() {
    local copy=$work/without-$1
    rm -rf "$copy" && cp -a "$prefix" "$copy"
    case $1 in
        header) rm "$copy/include/c_libraries/Scheduler.h" ;;
        pkg-config) rm "$copy/lib/pkgconfig/c_libraries.pc" ;;
        list-link) sed -i 's/ -lcommon_c//' "$copy/lib/pkgconfig/c_libraries.pc" ;;
    esac
    echo "$copy"
}

# First on installs with a piece lost, on each of which the program must fail to build
# (tests/self_checks.tsv).
run_self_checks package
build_consumer "$prefix" "$work/consumer" || { echo "The package lane FAILED." >&2; exit 1; }
echo "The package lane passed: the installed libraries build and run a user's program through find_package and pkg-config."
