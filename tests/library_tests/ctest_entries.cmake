# Read by ctest when it starts (see add_test_entries in CMakeLists.txt): adds one ctest entry
# "<entry_prefix>.<group>.<test>" per test of `program`, run through `emulator` when there is one. A
# program that is not built, or cannot list its tests, shows up as one failing entry "<entry_prefix>"
# instead of silently adding none.
include("${CMAKE_CURRENT_LIST_DIR}/listing.cmake")
read_listing("${entry_prefix}" "${program}" -ln "[^ \t\r\n]+" tests)

foreach(test IN LISTS tests)
    string(REPLACE "." ";" group_and_name "${test}")
    list(GET group_and_name 0 group)
    list(GET group_and_name 1 name)
    add_test("${entry_prefix}.${test}" ${emulator} "${program}" -v -sg "${group}" -sn "${name}")
    # The run must have found its test: a filter that matches nothing passes with "0 ran".
    set_tests_properties("${entry_prefix}.${test}" PROPERTIES
        WORKING_DIRECTORY "${working_directory}"
        FAIL_REGULAR_EXPRESSION "[(][0-9]+ tests?, 0 ran")
endforeach()
