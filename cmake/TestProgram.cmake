# What "a test program" is: a console program linked statically with the framework, compiling
# its own copy of the library units it needs (no two programs share an object file, so each
# writes its own coverage data).
# Included by every program directory: the variables below are directory-scoped.
include(${CMAKE_CURRENT_LIST_DIR}/CppUTest.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/Libraries.cmake)

option(ENABLE_COVERAGE "Instrument test programs with gcov coverage" ON)
set(EXTRA_INSTRUMENTATION_FLAGS "" CACHE STRING
    "Flags added to compiling and linking every unit of every test program (sanitizers)")

# add_test_program(<name> SOURCES <runner and suite units...>
#                  [LIBRARY_UNITS <library units...>] [INCLUDE_DIRS <dirs...>] [NO_COVERAGE])
#
# The library units are compiled with the framework's leak-detection switch; with coverage on
# (the default), the sources and the library units are instrumented, the framework never is.
# The program's property TEST_PROGRAM_TARGETS lists its targets: the program and its units' library.
function(add_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_COVERAGE" "" "SOURCES;LIBRARY_UNITS;INCLUDE_DIRS")

    add_executable(${name} ${arg_SOURCES})
    set(targets ${name})
    if(arg_LIBRARY_UNITS)
        set(include_dirs ${arg_INCLUDE_DIRS})
        foreach(unit IN LISTS arg_LIBRARY_UNITS)
            get_filename_component(dir "${unit}" DIRECTORY)
            list(APPEND include_dirs "${dir}")
        endforeach()
        list(REMOVE_DUPLICATES include_dirs)

        add_library(${name}_units OBJECT ${arg_LIBRARY_UNITS})
        target_compile_definitions(${name}_units PRIVATE CPPUTEST_USE_MEM_LEAK_DETECTION=1)
        target_include_directories(${name}_units PUBLIC ${include_dirs})
        target_link_libraries(${name}_units PRIVATE CppUTest::CppUTest)
        target_link_libraries(${name} PRIVATE ${name}_units)
        list(APPEND targets ${name}_units)
    endif()
    target_link_libraries(${name} PRIVATE CppUTest::CppUTest)

    # One string of space-separated flags, as typed on a command line or written in a preset.
    separate_arguments(flags UNIX_COMMAND "${EXTRA_INSTRUMENTATION_FLAGS}")
    if(ENABLE_COVERAGE AND NOT arg_NO_COVERAGE)
        list(APPEND flags --coverage)
    endif()
    foreach(target IN LISTS targets)
        set_project_compile_settings(${target})
        target_compile_options(${target} PRIVATE ${flags})
    endforeach()
    target_link_options(${name} PRIVATE ${flags})

    # The targets whose objects are the program's: beside each object lie its unit's coverage notes
    # and data files (the checks read them: tests/CMakeLists.txt).
    set_target_properties(${name} PROPERTIES TEST_PROGRAM_TARGETS "${targets}")
endfunction()
