# Read by ctest when it starts (see CMakeLists.txt): adds one ctest entry
# "library_tests.out_of_memory.<case>" per case that `probe --list` prints ("<case> <record>
# <bytes>" a line), each running the out-of-memory check of
# check_programs.py (`checker`) on that case. A probe that is not built, or cannot
# list its cases, shows up as one failing entry instead of silently adding none.
include("${CMAKE_CURRENT_LIST_DIR}/listing.cmake")
read_listing(library_tests.out_of_memory "${probe}" --list "[^\r\n]+" cases)

set(sources "")
foreach(unit IN LISTS library_units)
    list(APPEND sources "--sources=${unit}")
endforeach()
# The emulator, a ;-separated command, stays one argument: the checker splits it.
foreach(line IN LISTS cases)
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(GET fields 0 case)
    list(GET fields 1 record)
    list(GET fields 2 bytes)
    add_test("library_tests.out_of_memory.${case}" ${checker} out-of-memory "${probe}" --case=${case} --record=${record}
        --bytes=${bytes} ${sources} "--emulator=${emulator}")
    set_tests_properties("library_tests.out_of_memory.${case}" PROPERTIES
        WORKING_DIRECTORY "${working_directory}" FAIL_REGULAR_EXPRESSION "FAILED")
endforeach()
