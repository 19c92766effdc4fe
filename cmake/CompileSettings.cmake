# The compiler settings that every unit of the project is built with: the libraries, the test
# programs, the benchmarks and the fuzz target.
include_guard(GLOBAL)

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
