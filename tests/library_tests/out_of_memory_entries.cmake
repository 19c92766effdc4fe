# Read by ctest when it starts (see CMakeLists.txt): adds one ctest entry
# "library_tests.out_of_memory.<case>" per case that `probe --list` prints ("<case> <unit>
# <record>" a line), each running the out-of-memory check of
# check_programs.py (`checker`) on that case. A probe that is not built, or cannot
# list its cases, shows up as one failing entry instead of silently adding none.
function(add_failing_entry message)
    add_test(library_tests.out_of_memory "${cmake_command}" -E echo "${message}")
    set_tests_properties(library_tests.out_of_memory PROPERTIES WILL_FAIL TRUE)
endfunction()

if(NOT EXISTS "${probe}")
    add_failing_entry("out_of_memory_probe is not built: ${probe}")
    return()
endif()

execute_process(COMMAND ${emulator} "${probe}" --list
    WORKING_DIRECTORY "${working_directory}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_status)
string(REGEX MATCHALL "[^\r\n]+" cases "${listing}")
if(NOT listing_status EQUAL 0 OR NOT cases)
    add_failing_entry("out_of_memory_probe --list failed (${listing_status}): ${listing}${listing_errors}")
    return()
endif()

set(source_dirs "")
foreach(dir IN LISTS library_dirs)
    list(APPEND source_dirs "--sources=${dir}")
endforeach()
# The emulator, a ;-separated command, stays one argument: the checker splits it.
foreach(line IN LISTS cases)
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(GET fields 0 case)
    list(GET fields 1 unit)
    list(GET fields 2 record)
    add_test("library_tests.out_of_memory.${case}" ${checker} out-of-memory "${probe}" --case=${case} --unit=${unit}
        --record=${record} ${source_dirs} "--emulator=${emulator}")
    set_tests_properties("library_tests.out_of_memory.${case}" PROPERTIES
        WORKING_DIRECTORY "${working_directory}" FAIL_REGULAR_EXPRESSION "FAILED")
endforeach()
