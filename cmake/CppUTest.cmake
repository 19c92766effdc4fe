# Provides the imported target CppUTest::CppUTest, the unit-test framework linked statically
# into every program.
#
# By default it comes from the system's pkg-config file (Debian's libcpputest-dev; the package's
# CMake config file points at folders that do not exist, so it is not used). A CppUTest built
# another way stands in when CPPUTEST_ROOT names its install prefix (include/ and lib/ below it),
# or when the caller has already defined CppUTest::CppUTest.
include_guard(GLOBAL)

set(CPPUTEST_ROOT "" CACHE PATH "Install prefix of a CppUTest build to use instead of pkg-config's")

if(TARGET CppUTest::CppUTest)
    return()
endif()

if(CPPUTEST_ROOT)
    find_library(CPPUTEST_LIBRARY NAMES CppUTest
                 PATHS "${CPPUTEST_ROOT}/lib" "${CPPUTEST_ROOT}/lib64"
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    add_library(CppUTest::CppUTest STATIC IMPORTED GLOBAL)
    set_target_properties(CppUTest::CppUTest PROPERTIES
        IMPORTED_LOCATION "${CPPUTEST_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${CPPUTEST_ROOT}/include")
    message(STATUS "CppUTest: ${CPPUTEST_LIBRARY}")
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(CPPUTEST REQUIRED IMPORTED_TARGET GLOBAL cpputest>=4.0)
    # The pkg-config file also names -lstdc++, which the C++ driver that links every test program
    # adds anyway, and which would keep the programs on the shared C++ runtime
    # (cmake/TestProgram.cmake links it statically).
    get_target_property(libraries PkgConfig::CPPUTEST INTERFACE_LINK_LIBRARIES)
    list(FILTER libraries EXCLUDE REGEX "^(-l)?stdc[+][+]$")
    set_target_properties(PkgConfig::CPPUTEST PROPERTIES INTERFACE_LINK_LIBRARIES "${libraries}")
    add_library(CppUTest::CppUTest ALIAS PkgConfig::CPPUTEST)
endif()
