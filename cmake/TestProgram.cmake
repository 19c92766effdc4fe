# What "a test program" is: a console program linked statically with the framework, compiling
# its own copy of the library units it needs, so that each of the four programs writes its own
# coverage data. Test programs of the suite may share objects instead: the runner and suite of
# add_test_objects (the faulted listrunners), or another program's units (the clock programs,
# the out-of-memory probe, the asan canary).
# Included by every program directory: the variables below are directory-scoped.
include(${CMAKE_CURRENT_LIST_DIR}/CppUTest.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/Libraries.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake)

option(ENABLE_COVERAGE "Instrument test programs with gcov coverage" ON)
set(COVERAGE_FLAGS "--coverage" CACHE STRING
    "Flags of the coverage instrumentation that ENABLE_COVERAGE adds (gcov's; the coverage-clang preset adds clang's source-based coverage)")
set(EXTRA_INSTRUMENTATION_FLAGS "" CACHE STRING
    "Flags added to compiling and linking every unit of every test program (sanitizers)")

# The linker of the test programs: mold, else gold, else the compiler's own. After an edit of a
# library unit every program with a copy of it is linked again, statically with the framework,
# and the default linker (bfd) takes several times longer for that than compiling the unit.
# Chosen once per build folder; set TEST_PROGRAM_LINKER to "" for the compiler's own.
if(NOT DEFINED CACHE{TEST_PROGRAM_LINKER})
    include(CheckLinkerFlag)
    set(linker "")
    set(candidates mold gold)
    if(WIN32)
        set(candidates "") # neither links Windows programs
    endif()
    foreach(candidate IN LISTS candidates)
        check_linker_flag(CXX -fuse-ld=${candidate} LINKER_${candidate}_WORKS)
        if(LINKER_${candidate}_WORKS)
            set(linker ${candidate})
            break()
        endif()
    endforeach()
    set(TEST_PROGRAM_LINKER "${linker}" CACHE STRING
        "The linker of the test programs (-fuse-ld=<it>); empty: the compiler's own")
endif()

# test_program_flags(<out> <no coverage>): the flags of compiling and linking a test program's
# units: the instrumentation asked for, and coverage unless <no coverage> is true.
function(test_program_flags out no_coverage)
    # One string of space-separated flags, as typed on a command line or written in a preset.
    separate_arguments(flags UNIX_COMMAND "${EXTRA_INSTRUMENTATION_FLAGS}")
    if(ENABLE_COVERAGE AND NOT no_coverage)
        separate_arguments(coverage UNIX_COMMAND "${COVERAGE_FLAGS}")
        list(APPEND flags ${coverage})
    endif()
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

# add_test_objects(<name> SOURCES <runner and suite units...> [INCLUDE_DIRS <dirs...>] [NO_COVERAGE])
#
# An object library of runner and suite units compiled as a test program's SOURCES are, for
# programs that differ in their library units only: each links it (OBJECTS of add_test_program)
# rather than compiling the same units once more.
function(add_test_objects name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_COVERAGE" "" "SOURCES;INCLUDE_DIRS")
    add_library(${name} OBJECT ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${arg_INCLUDE_DIRS})
    target_link_libraries(${name} PRIVATE CppUTest::CppUTest)
    set_project_compile_settings(${name})
    test_program_flags(flags "${arg_NO_COVERAGE}")
    target_compile_options(${name} PRIVATE ${flags})
    use_precompiled_framework_headers(${name} "${arg_NO_COVERAGE}")
endfunction()

# add_test_program(<name> SOURCES <runner and suite units...> | OBJECTS <object libraries...>
#                  [LIBRARY_UNITS <library units...>] [INCLUDE_DIRS <dirs...>] [NO_COVERAGE])
#
# The library units are compiled with the framework's leak-detection switch; with coverage on
# (the default), the sources and the library units are instrumented, the framework never is.
# OBJECTS links object libraries compiled once for several programs (add_test_objects, or another
# program's <name>_units), built with the same NO_COVERAGE as the program's. The program's property TEST_PROGRAM_TARGETS lists its targets:
# the program, its units' library and its OBJECTS libraries.
function(add_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_COVERAGE" "" "SOURCES;OBJECTS;LIBRARY_UNITS;INCLUDE_DIRS")

    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_OBJECTS})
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

    test_program_flags(flags "${arg_NO_COVERAGE}")
    foreach(target IN LISTS targets)
        set_project_compile_settings(${target})
        target_compile_options(${target} PRIVATE ${flags})
    endforeach()
    target_link_options(${name} PRIVATE ${flags})
    use_precompiled_framework_headers(${name} "${arg_NO_COVERAGE}")
    if(TEST_PROGRAM_LINKER)
        target_link_options(${name} PRIVATE -fuse-ld=${TEST_PROGRAM_LINKER})
    endif()
    # The C++ runtime linked in, not loaded: the suite starts each program some hundreds of times,
    # and loading and relocating libstdc++ costs about a third of a short run.
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)

    # The targets whose objects are the program's: beside each object lie its unit's coverage notes
    # and data files (the checks read them: tests/CMakeLists.txt).
    list(APPEND targets ${arg_OBJECTS})
    set_target_properties(${name} PROPERTIES TEST_PROGRAM_TARGETS "${targets}")
endfunction()
