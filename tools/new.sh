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

# The libraries: the folder of the units, the private memory header, and the library's own
# CMakeLists.txt, where its units are listed (relative to it) in add_project_library.
case $library in
    list) dir=common_c memory=CommonMemory.h listing=common_c/CMakeLists.txt ;;
    scheduler) dir=scheduler_c/src memory=SchedulerMemory.h listing=scheduler_c/CMakeLists.txt ;;
    *) refuse "unknown library '$library': say list or scheduler" ;;
esac
tests_dir=tests/library_tests/src

export LC_ALL=C # the letters below are ASCII's, and so is a change of case, whatever the locale
[[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] ||
    refuse "'$name' is not a C identifier (letters, digits and _, not starting with a digit)"
((${#name} <= 64)) || refuse "'${name:0:20}...' is longer than 64 characters"
# What new writes from the name must not be a reserved identifier: C reserves every name that starts
# with _ (at file scope; _ and a capital or a second _ everywhere), C++ every name holding __, and a
# trailing _ would make one (<Name>__is_positive, <NAME>__H).
[[ $name != _* && $name != *__* && $name != *_ ]] ||
    refuse "'$name' would make reserved identifiers (${name}_is_positive, ${name^^}_H): no _ first or last, no __"

# Taken: every file name of both libraries and of the library tests, and every test group, in any
# case (a name that differs in case only is the same file on Windows).
taken() {
    local file stem
    for file in common_c/* scheduler_c/src/* "$tests_dir"/*; do
        stem=${file##*/}
        stem=${stem%.*}
        echo "$stem $file"
        [[ $stem == *_tests ]] && echo "${stem%_tests} $file"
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
for file in "$header" "$unit" "$test" "$listing"; do
    [[ $(realpath -m "$file") == "$root"/* ]] || refuse "$file would be written outside the checkout ($root)"
done

# The registration: one more line in the library's list of units, before the call's closing ")".
entry="    ${unit#"${listing%/*}"/}"
registered=$(awk -v entry="$entry" '
    index($0, "add_project_library(") == 1 { inside = 1 }
    inside && /\)[[:space:]]*$/ { sub(/\)[[:space:]]*$/, ""); print; print entry ")"; inside = 0; done = 1; next }
    { print }
    END { exit done ? 0 : 1 }' "$listing") ||
    refuse "$listing has no add_project_library(...) to add $unit to"

# The files, from the templates of tools/templates/ (a C identifier needs no quoting for sed).
from_template() {
    sed -e "s/@NAME@/$name/g" -e "s/@LIBRARY@/$library/g" -e "s/@GUARD@/${name^^}_H/g" -e "s/@MEMORY@/$memory/g" \
        "tools/templates/$1.in" >"$2"
}
from_template unit.h "$header"
from_template unit.c "$unit"
from_template unit_tests.cpp "$test"
clang-format-14 -i "$header" "$unit" "$test"
printf '%s\n' "$registered" >"$listing"

echo "wrote $header"
echo "wrote $unit"
echo "wrote $test"
echo "added $unit to the units of $listing"
echo "next: ./project test, and git add $header $unit $test (lint checks the files git knows)"
