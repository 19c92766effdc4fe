# The framework's headers, precompiled once per build folder for the C++ units of every test
# program. Reading them is most of what compiling a test unit costs (a short suite file: 0.7 s
# without, 0.3 s with), and a build folder compiles some thirty such units. One precompiled header
# serves the units built with coverage and one those built without, each compiled with exactly
# the flags its units get, so that every unit can use it (gcc falls back to the headers themselves
# where it cannot, and says so: -Winvalid-pch). On in the lanes' build folders (the base preset),
# off in `default`: the compile database that editors read from it then names no precompiled
# header, which clangd 14 (Debian 12's) would refuse as gcc's, and that tree shows that each unit
# includes what it uses.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/CompileSettings.cmake)

option(TEST_PROGRAM_PCH "Precompile the framework's headers for the test programs' C++ units" OFF)

# use_precompiled_framework_headers(<target> <no coverage>): the C++ units of <target>, a test
# program or object library compiled with test_program_flags(... <no coverage>), use the
# precompiled header of their kind; its other units (C) compile as they are.
function(use_precompiled_framework_headers target no_coverage)
    if(NOT TEST_PROGRAM_PCH)
        return()
    endif()
    set(kind instrumented)
    if(no_coverage OR NOT ENABLE_COVERAGE)
        set(kind plain)
    endif()
    set(owner test_program_pch_${kind})
    get_target_property(sources ${target} SOURCES)
    set(cxx_sources ${sources})
    list(FILTER cxx_sources INCLUDE REGEX "[.]cpp$")
    if(NOT cxx_sources)
        return()
    endif()
    if(NOT TARGET ${owner})
        set(source "${CMAKE_BINARY_DIR}/${owner}.cpp")
        if(NOT EXISTS "${source}")
            file(WRITE "${source}" "// The unit that compiles the test programs' precompiled framework headers.\n")
        endif()
        add_library(${owner} OBJECT "${source}")
        target_link_libraries(${owner} PRIVATE CppUTest::CppUTest)
        set_project_compile_settings(${owner})
        test_program_flags(flags "${no_coverage}")
        target_compile_options(${owner} PRIVATE ${flags})
        # Standard headers first: the framework's leak detection defines `new` as a macro, which a
        # standard header read after it would not survive.
        target_precompile_headers(${owner} PRIVATE
            <string> <vector> <CppUTest/TestHarness.h> <CppUTest/CommandLineTestRunner.h>)
    endif()
    list(FILTER sources EXCLUDE REGEX "[.]cpp$")
    if(sources)
        # A unity source of them would ask for a precompiled header of C.
        set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()
