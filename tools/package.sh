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

# examples/consumer as a user's own project builds it: with CMake's find_package, and with the
# compiler and pkg-config alone.
echo "Building examples/consumer with find_package(c_libraries CONFIG) (log: $work.log) ..."
{
    cmake -S examples/consumer -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$PWD/$prefix" &&
        cmake --build "$work/cmake"
} >>"$work.log" 2>&1 </dev/null || { show_log_end "$work.log"; exit 1; }
echo "Building examples/consumer with pkg-config c_libraries ..."
read -r -a flags < <(PKG_CONFIG_PATH=$PWD/$prefix/lib/pkgconfig pkg-config --cflags --libs c_libraries)
cc -std=c11 -Wall -Wextra -Werror examples/consumer/consumer.c "${flags[@]}" -o "$work/pkg-config-consumer" \
    >>"$work.log" 2>&1 || { show_log_end "$work.log"; exit 1; }

# Each build runs to its end and prints what the program's own lines say.
status=0
for program in "$work/cmake/consumer" "$work/pkg-config-consumer"; do
    output=$("$program" </dev/null) || { echo "FAILED: $program ended with status $?" >&2; status=1; continue; }
    for line in "list: 3 words, found beta" "scheduler: 1 event at tick 42"; do
        [[ $output == *"$line"* ]] || { echo "FAILED: $program did not print \"$line\"" >&2; status=1; }
    done
done
((status == 0)) || { echo "The package lane FAILED." >&2; exit 1; }
echo "The package lane passed: the installed libraries build and run a user's program through find_package and pkg-config."
