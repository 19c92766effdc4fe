# s390x (included by tests/canaries/CMakeLists.txt in that target's build): a copy of the scheduler
# unit of DayTime_to_string that reads a slot from its first byte in memory, under the library
# test of every slot's text. Only a target that stores the high byte first shows the fault.
set(faulted ${CMAKE_CURRENT_BINARY_DIR}/s390x/slot_read_from_its_first_byte.c)
add_custom_command(OUTPUT ${faulted}
    COMMAND ${CMAKE_COMMAND} -DFAULTS=${CMAKE_CURRENT_SOURCE_DIR}/s390x/faults.json -DFAULT=slot_read_from_its_first_byte
            "-DSOURCE=${scheduler_units}" -DOUTPUT=${faulted} -P ${PROJECT_ROOT_DIR}/tests/apply_fault.cmake
    DEPENDS ${SCHEDULER_LIBRARY_UNITS} s390x/faults.json ${PROJECT_ROOT_DIR}/tests/apply_fault.cmake
            ${PROJECT_ROOT_DIR}/tests/unit_holding.cmake
    COMMENT "Putting the s390x canary's fault into a copy of the unit of DayTime_to_string" VERBATIM)
# The test's helper unit (slot_values.c) needs the other units too, as they are.
include(${PROJECT_ROOT_DIR}/tests/unit_holding.cmake)
file(READ s390x/faults.json faults)
string(JSON find GET "${faults}" slot_read_from_its_first_byte find)
unit_holding("the s390x canary" "${find}" "${SCHEDULER_LIBRARY_UNITS}" holding)
set(other_units ${ALL_LIBRARY_UNITS})
list(REMOVE_ITEM other_units "${holding}")
add_test_program(canary_slot_first_byte
    SOURCES ${library_tests_dir}/RunAllTests.cpp ${library_tests_dir}/DayTime_tests.cpp ${library_tests_dir}/slot_values.c
    LIBRARY_UNITS ${faulted} ${other_units} INCLUDE_DIRS ${SCHEDULER_LIBRARY_DIR} NO_COVERAGE)
