# Run by ctest as a script (cmake -P): every case that the out-of-memory probe lists with --list
# ("<case> <record> <bytes> [<text>]" a line), each of which makes one allocation of one library
# function fail. For each case the probe must stop by abort(), never by a crash, after one line on
# standard error, its newline included and nothing else there, naming the byte count `bytes` (that
# of `record`) and the unit and the line of its acquire(sizeof(`record`)), read from the one unit
# of `library_units` (the build's) that holds that call; and its standard output, read through a
# pipe, must hold exactly `text` (in hexadecimal; none: nothing), what the call writes before the
# failed allocation. When that is not nothing, the case is run once more with --without-failure:
# all that the call writes then must begin with it and be longer (so a case cannot claim all of
# the call's output for the part before the allocation). Every case is checked, and each one that
# fails is reported; a probe that lists no case fails. One script start for all the cases: a cmake
# start costs more than the runs of a case. Expects `probe`, `emulator` (a command that runs it,
# or empty) and `library_units` (a list) to be set.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../unit_holding.cmake")

# The line as the memory headers write it (tests/console_texts.json), its newline included.
file(READ "${CMAKE_CURRENT_LIST_DIR}/../console_texts.json" texts)
string(JSON out_of_memory_line GET "${texts}" out_of_memory)

# MinGW's abort() ends a process with exit status 3: under an emulator that is the abort.
set(windows_abort_status 3)

# run_probe(<prefix> <argument>...): runs the probe; <prefix>_output, <prefix>_errors and
# <prefix>_status are what it wrote, with Windows line ends made plain, and how it ended.
macro(run_probe prefix)
    execute_process(COMMAND ${emulator} "${probe}" ${ARGN} INPUT_FILE /dev/null
        OUTPUT_VARIABLE ${prefix}_output ERROR_VARIABLE ${prefix}_errors RESULT_VARIABLE ${prefix}_status)
    string(REPLACE "\r\n" "\n" ${prefix}_output "${${prefix}_output}")
    string(REPLACE "\r\n" "\n" ${prefix}_errors "${${prefix}_errors}")
endmacro()

# after_marker(<output> <marker> <out>): what <output> holds after <marker>; unset when it does
# not hold it.
function(after_marker output marker out)
    string(FIND "${output}" "${marker}" at)
    if(at EQUAL -1)
        unset(${out} PARENT_SCOPE)
        return()
    endif()
    string(LENGTH "${marker}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${output}" ${at} -1 rest)
    set(${out} "${rest}" PARENT_SCOPE)
endfunction()

# check_case(<case> <record> <bytes> [<text in hexadecimal>]): one case; a failure is reported with
# the probe's output and makes the script's exit status non-zero, and the next case is checked all
# the same.
function(check_case case record bytes)
    set(expected_hex "${ARGN}")
    # The unit and line of the one call, among all the build's library units.
    unit_holding("out-of-memory case ${case}" "acquire(sizeof(${record}))" "${library_units}" source)
    get_filename_component(unit "${source}" NAME)
    string(SUBSTRING "${source_content}" 0 ${source_offset} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines line)
    math(EXPR line "${line} + 1")
    string(REPLACE "{bytes}" "${bytes}" expected_line "${out_of_memory_line}")
    string(REPLACE "{unit}" "${unit}" expected_line "${expected_line}")
    string(REPLACE "{line}" "${line}" expected_line "${expected_line}")
    string(REPLACE "\n" "\\n" shown_line "${expected_line}")

    run_probe(failing "${case}")
    after_marker("${failing_output}" "of ${case} fails\n" written)
    string(HEX "${written}" written_hex)
    # Standard error holds the line alone, its newline included; an emulator may add lines of its own,
    # and so may the coverage runtime of an instrumented build (about data files of an earlier
    # build: gcc's "libgcov profiling error:", clang's "profiling:"), which are not the library's.
    string(REGEX REPLACE "\n(libgcov profiling error|profiling):[^\n]*" "" library_errors "\n${failing_errors}")
    string(SUBSTRING "${library_errors}" 1 -1 library_errors)
    set(errors_as_expected FALSE)
    if(library_errors STREQUAL expected_line)
        set(errors_as_expected TRUE)
    elseif(emulator)
        string(FIND "\n${failing_errors}" "\n${expected_line}" found)
        if(NOT found EQUAL -1)
            set(errors_as_expected TRUE)
        endif()
    endif()
    if(NOT (failing_status STREQUAL "Subprocess aborted" OR (emulator AND failing_status EQUAL windows_abort_status)))
        set(problem "the probe ended with ${failing_status}; it must stop by abort()")
    elseif(NOT errors_as_expected)
        string(REPLACE "\n" "\\n" shown "${failing_errors}")
        set(problem "standard error holds '${shown}', not the line '${shown_line}' alone")
    elseif(NOT DEFINED written)
        set(problem "the probe's output through the pipe does not reach the allocation")
    elseif(NOT written_hex STREQUAL expected_hex)
        set(problem "standard output after the failed allocation: '${written}' (${written_hex}), not the case's text (${expected_hex})")
    else()
        set(problem "")
        if(NOT expected_hex STREQUAL "")
            run_probe(whole --without-failure "${case}")
            after_marker("${whole_output}" "of ${case} is granted\n" granted)
            string(LENGTH "${written}" written_length)
            string(LENGTH "${granted}" granted_length)
            string(SUBSTRING "${granted}" 0 ${written_length} granted_head)
            if(NOT whole_status STREQUAL "0")
                set(problem "with every allocation granted the probe ended with ${whole_status}:\n${whole_output}${whole_errors}")
            elseif(NOT (DEFINED granted AND granted_head STREQUAL written AND written_length LESS granted_length))
                set(problem "the case's text before the failure, '${written}', does not begin what the whole call writes, '${granted}'")
            endif()
        endif()
        if(problem STREQUAL "")
            message(STATUS "${case}: stops by abort() after '${shown_line}', having written '${written}'")
            return()
        endif()
    endif()
    # The first line indented, so that it is printed as it is, never wrapped.
    message(SEND_ERROR "out-of-memory case ${case}:\n  ${problem}\n--- probe output ---\n${failing_output}\n"
        "--- standard error ---\n${failing_errors}")
    set_property(GLOBAL APPEND PROPERTY failed_cases "${case}")
endfunction()

run_probe(listing --list)
string(REGEX MATCHALL "[^\r\n]+" cases "${listing_output}")
if(NOT listing_status STREQUAL "0" OR NOT cases)
    message(FATAL_ERROR "${probe} --list failed (${listing_status}): ${listing_output}${listing_errors}")
endif()
foreach(listed IN LISTS cases)
    string(REGEX MATCHALL "[^ \t]+" fields "${listed}")
    check_case(${fields})
endforeach()
list(LENGTH cases count)
get_property(failed GLOBAL PROPERTY failed_cases)
list(LENGTH failed failed_count)
if(failed_count GREATER 0)
    message(FATAL_ERROR "the out-of-memory check:\n  ${failed_count} of ${count} cases FAILED: ${failed}")
endif()
message(STATUS "${count} out-of-memory cases checked")
