# Read by ctest when it starts (see add_test_entries in CMakeLists.txt): adds one ctest entry
# "<entry_prefix>.<group>.<test>" per test of `program`, run through `emulator` when there is one. A
# program that is not built, or cannot list its tests, shows up as one failing entry "<entry_prefix>"
# instead of silently adding none.
function(add_failing_entry message)
    add_test("${entry_prefix}" "${cmake_command}" -E echo "${message}")
    set_tests_properties("${entry_prefix}" PROPERTIES WILL_FAIL TRUE)
endfunction()

if(NOT EXISTS "${program}")
    add_failing_entry("${entry_prefix} is not built: ${program}")
    return()
endif()

execute_process(COMMAND ${emulator} "${program}" -ln
    WORKING_DIRECTORY "${working_directory}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_status)
string(REGEX MATCHALL "[^ \t\r\n]+" tests "${listing}")
if(NOT listing_status EQUAL 0 OR NOT tests)
    add_failing_entry("${entry_prefix} -ln failed (${listing_status}): ${listing}${listing_errors}")
    return()
endif()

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
