# Read by ctest when it starts (see CMakeLists.txt): adds one ctest entry
# "library_tests.out_of_memory.<case>" per case that `probe --list` prints ("<case> <record>
# <bytes>" a line), each running out_of_memory_check.cmake on that case. A probe that is
# not built, or cannot list its cases, shows up as one failing entry instead of silently adding
# none.
include("${CMAKE_CURRENT_LIST_DIR}/listing.cmake")
read_listing(library_tests.out_of_memory "${probe}" --list "[^\r\n]+" cases)

# The emulator and the library units, ;-separated lists, stay one argument each.
foreach(line IN LISTS cases)
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(GET fields 0 case)
    list(GET fields 1 record)
    list(GET fields 2 bytes)
    add_test("library_tests.out_of_memory.${case}" "${cmake_command}" "-Dprobe=${probe}" "-Demulator=${emulator}"
        -Dcase=${case} -Drecord=${record} -Dbytes=${bytes} "-Dlibrary_units=${library_units}"
        -P "${CMAKE_CURRENT_LIST_DIR}/out_of_memory_check.cmake")
    set_tests_properties("library_tests.out_of_memory.${case}" PROPERTIES WORKING_DIRECTORY "${working_directory}")
endforeach()
