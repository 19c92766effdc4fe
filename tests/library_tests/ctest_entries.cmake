# Read by ctest when it starts (see add_test_entries in CMakeLists.txt): adds one ctest entry
# "<entry_prefix>.<group>.<test>" per test of `program`, run through `emulator` when there is one. A
# program that is not built, or cannot list its tests, shows up as one failing entry "<entry_prefix>"
# instead of silently adding none. Each entry's DEF_SOURCE_LINE is its TEST's file and line, where
# an IDE (CMake Tools, TestMate) goes to the test's source. Expects `entry_prefix`, `program`,
# `emulator`, `working_directory` and `cmake_command` to be set; `test_sources`, the files that
# hold the program's TESTs, defaults to the library tests' (src/*.cpp beside this file).

# read_listing(<entry> <program> <out>): the tests ("<group>.<test>") that `program -ln` lists,
# run through `emulator`. A program that is not built, or that cannot list its tests, yields none
# and shows up as one failing entry <entry> instead, so that a broken listing never passes as an
# empty one.
function(read_listing entry program out)
    set(option -ln)
    set(${out} "" PARENT_SCOPE)
    set(problem "")
    if(NOT EXISTS "${program}")
        set(problem "${entry}: the program is not built: ${program}")
    else()
        # A listing that succeeded is kept beside the program and read back while the program is
        # older than it: running the program costs more than the rest of ctest's start. The key,
        # its first line, names the option and the emulator it was made with.
        set(kept "${program}${option}.listing")
        set(key "${option} ${emulator}")
        set(listing "")
        if(EXISTS "${kept}" AND NOT "${program}" IS_NEWER_THAN "${kept}")
            file(READ "${kept}" listing)
            string(FIND "${listing}" "\n" end)
            string(SUBSTRING "${listing}" 0 ${end} kept_key)
            if(kept_key STREQUAL key)
                math(EXPR end "${end} + 1")
                string(SUBSTRING "${listing}" ${end} -1 listing)
                set(listing_status 0)
                set(listing_errors "")
            else()
                set(listing "")
            endif()
        endif()
        if(listing STREQUAL "")
            execute_process(COMMAND ${emulator} "${program}" ${option}
                WORKING_DIRECTORY "${working_directory}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_status)
            if(listing_status EQUAL 0)
                file(WRITE "${kept}" "${key}\n${listing}")
            else()
                file(REMOVE "${kept}")
            endif()
        endif()
        string(REGEX MATCHALL "[^ \t\r\n]+" items "${listing}")
        if(NOT listing_status EQUAL 0 OR NOT items)
            set(problem "${entry}: ${program} ${option} failed (${listing_status}): ${listing}${listing_errors}")
        endif()
    endif()
    if(problem)
        add_test("${entry}" "${cmake_command}" -E echo "${problem}")
        set_tests_properties("${entry}" PROPERTIES WILL_FAIL TRUE)
        return()
    endif()
    set(${out} "${items}" PARENT_SCOPE)
endfunction()

# read_source_lines(<out>): sets <out>_<group>.<test> to "<file>:<line>" for each TEST and
# IGNORE_TEST that starts a line of the test sources, as one grep finds them. What it found is kept
# beside the program and read back while the program is not newer (an edit of a test source
# builds the program again). A test whose TEST( is found nowhere gets none.
function(read_source_lines out)
    set(kept "${program}.source-lines")
    set(found "")
    if(EXISTS "${kept}" AND NOT "${program}" IS_NEWER_THAN "${kept}")
        file(READ "${kept}" found)
        string(FIND "${found}" "\n" end)
        string(SUBSTRING "${found}" 0 ${end} kept_sources)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${found}" ${end} -1 found)
        if(NOT kept_sources STREQUAL "${sources}") # kept for other sources
            set(found "")
        endif()
    endif()
    if(found STREQUAL "")
        execute_process(COMMAND grep -n -H -E "^[[:space:]]*(IGNORE_)?TEST[(]" ${sources}
            OUTPUT_VARIABLE found RESULT_VARIABLE grep_status)
        if(grep_status EQUAL 0) # a source it could not read is looked for again next time
            file(WRITE "${kept}" "${sources}\n${found}")
        endif()
    endif()
    string(REGEX MATCHALL "[^\n]+" found "${found}")
    foreach(line IN LISTS found)
        if(line MATCHES "^(.+):([0-9]+):[ \t]*(IGNORE_)?TEST[(][ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+)")
            set(${out}_${CMAKE_MATCH_4}.${CMAKE_MATCH_5} "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}" PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# ctest reads every entries script in one scope: what one sets stays set for the next.
if(DEFINED test_sources)
    set(sources "${test_sources}")
    unset(test_sources)
else()
    file(GLOB sources "${CMAKE_CURRENT_LIST_DIR}/src/*.cpp")
endif()
read_listing("${entry_prefix}" "${program}" tests)
if(tests)
    read_source_lines(source_line)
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
    if(DEFINED "source_line_${test}")
        set_tests_properties("${entry_prefix}.${test}" PROPERTIES DEF_SOURCE_LINE "${source_line_${test}}")
    endif()
endforeach()

# The check of the entries' DEF_SOURCE_LINE against the program's own report of its tests' files
# and lines (source_lines_check.cmake): an entry of ./project tooltests (label tools), which
# exists only while PROJECT_TOOL_CHECKS is set, as the other checks of the suite's machinery do.
if(DEFINED ENV{PROJECT_TOOL_CHECKS} AND tests)
    add_test("${entry_prefix}.source_lines_are_each_tests_own" "${cmake_command}" "-Dentries=${CMAKE_PARENT_LIST_FILE}"
        -P "${CMAKE_CURRENT_LIST_DIR}/source_lines_check.cmake")
    set_tests_properties("${entry_prefix}.source_lines_are_each_tests_own" PROPERTIES LABELS tools
        WORKING_DIRECTORY "${working_directory}")
endif()
