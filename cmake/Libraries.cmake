# The two libraries' units and the compiler settings that every program of the project shares:
# the test programs (TestProgram.cmake), the benchmarks and the fuzz target all include this file.
# Adding a library unit means adding it here and nowhere else.
include_guard(DIRECTORY)

get_filename_component(PROJECT_ROOT_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(LIST_LIBRARY_DIR "${PROJECT_ROOT_DIR}/common_c")
set(SCHEDULER_LIBRARY_DIR "${PROJECT_ROOT_DIR}/scheduler_c/src")
if(MUTATION_SCHEMATA_DIR) # the mutation preset only
    include(${CMAKE_CURRENT_LIST_DIR}/Mutation.cmake)
endif()

# The list library's units, and the scheduler library's own (a scheduler program needs both).
set(LIST_LIBRARY_UNITS
    "${LIST_LIBRARY_DIR}/linked_list.c")
set(SCHEDULER_LIBRARY_UNITS
    "${SCHEDULER_LIBRARY_DIR}/Date.c"
    "${SCHEDULER_LIBRARY_DIR}/DayTime.c"
    "${SCHEDULER_LIBRARY_DIR}/Event.c"
    "${SCHEDULER_LIBRARY_DIR}/Mail.c"
    "${SCHEDULER_LIBRARY_DIR}/Scheduler.c")
set(ALL_LIBRARY_UNITS ${SCHEDULER_LIBRARY_UNITS} ${LIST_LIBRARY_UNITS})

# set_project_compile_settings(<target>...): the language standards (C11 for the libraries,
# C++17 for runners, suites and the other C++ code) and the warnings every unit is built with.
function(set_project_compile_settings)
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES
            C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
            CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
        target_compile_options(${target} PRIVATE -Wall -Wextra
            $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes -Wmissing-prototypes>)
    endforeach()
endfunction()
