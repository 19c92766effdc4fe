# about: add a unit to a library: ./project new <list|scheduler> <Name> writes its header, unit and test group
set -euo pipefail
source tools/lib/common.sh

usage() {
    echo "usage: ./project new <list|scheduler> <Name>    (Name: a C identifier, new to both libraries)"
}
# refuse MESSAGE: the one-line refusal; nothing has been written.
refuse() {
    echo "error: $1" >&2
    exit 2
}

case ${1:-} in
    -h | --help) usage; exit 0 ;;
esac
if (($# != 2)); then
    usage >&2
    exit 2
fi
library=$1 name=$2
# gcc tells a system header; clang-format-14 lays out the files written.
ensure_packages_of new

# The libraries: folder, private memory header, the list of units in cmake/Libraries.cmake.
case $library in
    list) dir=common_c memory=CommonMemory.h units_variable=LIST_LIBRARY_UNITS dir_variable=LIST_LIBRARY_DIR ;;
    scheduler)
        dir=scheduler_c/src memory=SchedulerMemory.h units_variable=SCHEDULER_LIBRARY_UNITS
        dir_variable=SCHEDULER_LIBRARY_DIR
        ;;
    *) refuse "unknown library '$library': say list or scheduler" ;;
esac
tests_dir=tests/library_tests/src

export LC_ALL=C # the letters below are ASCII's, and so is a change of case, whatever the locale
[[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] ||
    refuse "'$name' is not a C identifier (letters, digits and _, not starting with a digit)"
((${#name} <= 64)) || refuse "'${name:0:20}...' is longer than 64 characters"

# Taken: every file name of both libraries and of the library tests, and every test group, in any
# case (a name that differs in case only is the same file on Windows).
taken() {
    local file stem
    for file in common_c/* scheduler_c/src/* "$tests_dir"/*; do
        stem=${file##*/}
        stem=${stem%.*}
        echo "${stem%_tests} $file"
    done
    sed -n 's/^TEST_GROUP(\([A-Za-z0-9_]*\)).*/\1 the test group \1 in library_tests/p' "$tests_dir"/*.cpp
}
while read -r stem what; do
    [[ ${stem,,} == "${name,,}" ]] && refuse "'$name' exists already: $what"
done < <(taken)
# The library's folder is on every unit's include path, where <Name.h> would hide a system header.
for header in "$name.h" "${name,,}.h"; do
    if gcc -E -x c - -o /dev/null <<<"#include <$header>" 2>/dev/null; then
        refuse "'$name' would hide the system header <$header>"
    fi
done

header=$dir/$name.h unit=$dir/$name.c test=$tests_dir/${name}_tests.cpp
root=$(pwd -P)
for file in "$header" "$unit" "$test" cmake/Libraries.cmake; do
    [[ $(realpath -m "$file") == "$root"/* ]] || refuse "$file would be written outside the checkout ($root)"
done

# The registration: one more line in the library's list of units, before the list's closing ")".
entry="    \"\${$dir_variable}/$name.c\""
registered=$(awk -v variable="$units_variable" -v entry="$entry" '
    index($0, "set(" variable) == 1 { inside = 1 }
    inside && /\)[[:space:]]*$/ { sub(/\)[[:space:]]*$/, ""); print; print entry ")"; inside = 0; done = 1; next }
    { print }
    END { exit done ? 0 : 1 }' cmake/Libraries.cmake) ||
    refuse "cmake/Libraries.cmake has no set($units_variable ...) to add $unit to"

guard=${name^^}_H
function=${name}_is_positive
cat >"$header" <<EOF
/* $name: a unit of the $library library. Say here what it is for. */
#ifndef $guard
#define $guard

#ifdef __cplusplus
extern "C" {
#endif

/* Returns 1 when \`value\` is greater than 0, else 0. */
int $function(int value);

#ifdef __cplusplus
}
#endif

#endif /* $guard */
EOF
cat >"$unit" <<EOF
#include "$name.h"

#include "$memory" /* acquire and release: every heap block of the library goes through them */

int $function(int value)
{
    return value > 0;
}
EOF
cat >"$test" <<EOF
#include "CppUTest/TestHarness.h"

#include <climits>

#include "$name.h"

TEST_GROUP($name){};

TEST($name, is_positive_above_zero_only)
{
    const struct {
        int value;
        int positive;
    } cases[] = {{INT_MIN, 0}, {-1, 0}, {0, 0}, {1, 1}, {INT_MAX, 1}};
    for (const auto &c : cases)
        LONGS_EQUAL_TEXT(c.positive, $function(c.value), StringFromFormat("value %d", c.value).asCharString());
}
EOF
clang-format-14 -i "$header" "$unit" "$test"
printf '%s\n' "$registered" >cmake/Libraries.cmake

echo "wrote $header"
echo "wrote $unit"
echo "wrote $test"
echo "added $unit to $units_variable in cmake/Libraries.cmake"
echo "next: ./project test"
