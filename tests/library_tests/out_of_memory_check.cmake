# Run by ctest as a script (cmake -P) for one case of the out-of-memory probe, as
# out_of_memory_entries.cmake adds it: one allocation of one library function fails. The probe
# must stop by abort(), never by a crash, after one line on standard error naming the byte count
# `bytes` (that of `record`) and the unit and the line of its acquire(sizeof(`record`)), read from
# the one unit of `library_units` (the build's) that holds that call; and of what the call writes
# when every allocation is granted (the case run once more with --without-failure), only a part
# from before the failed allocation reaches standard output, never all of it (unless that is
# nothing). Expects `probe`, `emulator` (a command that runs it, or empty), `case`, `record`,
# `bytes` and `library_units` (a list) to be set.
cmake_policy(VERSION 3.25)

# MinGW's abort() ends a process with exit status 3: under an emulator that is the abort.
set(windows_abort_status 3)

function(fail message)
    message(FATAL_ERROR "${message}\n--- probe output ---\n${failing_output}\n--- standard error ---\n${failing_errors}")
endfunction()

# The unit and line of the one call, among all the build's library units.
set(call "acquire(sizeof(${record}))")
include("${CMAKE_CURRENT_LIST_DIR}/../unit_holding.cmake")
unit_holding("out-of-memory case ${case}" "${call}" "${library_units}" source)
get_filename_component(found "${source}" NAME)
string(SUBSTRING "${source_content}" 0 ${source_offset} before)
string(REPLACE "\n" "" before_joined "${before}")
string(LENGTH "${before}" before_length)
string(LENGTH "${before_joined}" before_joined_length)
math(EXPR line "${before_length} - ${before_joined_length} + 1")

# run_probe(<prefix> <argument>...): runs the probe; <prefix>_output, <prefix>_errors and
# <prefix>_status are what it wrote, with Windows line ends made plain, and how it ended.
macro(run_probe prefix)
    execute_process(COMMAND ${emulator} "${probe}" ${ARGN} INPUT_FILE /dev/null
        OUTPUT_VARIABLE ${prefix}_output ERROR_VARIABLE ${prefix}_errors RESULT_VARIABLE ${prefix}_status)
    string(REPLACE "\r\n" "\n" ${prefix}_output "${${prefix}_output}")
    string(REPLACE "\r\n" "\n" ${prefix}_errors "${${prefix}_errors}")
endmacro()
run_probe(failing "${case}")
run_probe(whole --without-failure "${case}")

if(NOT (failing_status STREQUAL "Subprocess aborted" OR (emulator AND failing_status EQUAL windows_abort_status)))
    fail("the probe ended with ${failing_status}; it must stop by abort()")
endif()
set(expected_line "out of memory: ${bytes} bytes for ${found}:${line}")
string(FIND "\n${failing_errors}\n" "\n${expected_line}\n" found)
if(found EQUAL -1)
    fail("standard error does not say '${expected_line}'")
endif()
if(NOT whole_status STREQUAL "0")
    fail("with every allocation granted the probe ended with ${whole_status}:\n${whole_output}${whole_errors}")
endif()

# What reaches standard output after the line that announces the allocation.
function(after_marker output marker out)
    string(FIND "${output}" "${marker}" at)
    if(at EQUAL -1)
        fail("the probe did not reach the allocation")
    endif()
    string(LENGTH "${marker}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${output}" ${at} -1 rest)
    set(${out} "${rest}" PARENT_SCOPE)
endfunction()
after_marker("${failing_output}" "of ${case} fails\n" written)
after_marker("${whole_output}" "of ${case} is granted\n" granted)
string(LENGTH "${written}" written_length)
string(LENGTH "${granted}" granted_length)
string(SUBSTRING "${granted}" 0 ${written_length} granted_head)
if(NOT ((written_length EQUAL 0 AND granted_length EQUAL 0)
        OR (granted_head STREQUAL written AND written_length LESS granted_length)))
    fail("standard output after the failed allocation: '${written}' (the whole call writes '${granted}')")
endif()
message(STATUS "${case}: stops by abort() after '${expected_line}'")
