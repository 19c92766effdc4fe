# What the scripts that ctest reads when it starts (ctest_entries.cmake, out_of_memory_entries.cmake)
# share: they add one entry per item that a built program lists. They expect `emulator`,
# `working_directory` and `cmake_command` to be set.

# read_listing(<entry> <program> <option> <item regex> <out>): the items (matches of the regex)
# that `program option` prints, run through `emulator`. A program that is not built, or that
# cannot list its items, yields none and shows up as one failing entry <entry> instead, so that
# a broken listing never passes as an empty one.
function(read_listing entry program option item_regex out)
    set(${out} "" PARENT_SCOPE)
    set(problem "")
    if(NOT EXISTS "${program}")
        set(problem "${entry}: the program is not built: ${program}")
    else()
        execute_process(COMMAND ${emulator} "${program}" ${option}
            WORKING_DIRECTORY "${working_directory}"
            OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_status)
        string(REGEX MATCHALL "${item_regex}" items "${listing}")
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
