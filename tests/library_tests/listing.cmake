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
