# add_project_library(<name> UNITS <unit.c>... [LINKS <library>...]): a library of the project,
# defined in its own folder's CMakeLists.txt, the one home of its units. Each unit has the header
# of its name beside it, its public header; the folder of the units is the include folder.
#
# The target <name> (alias c_libraries::<name>) is the library's installed form: a static library
# on plain malloc and free (LIBRARY_PLAIN_MALLOC), which needs no test framework. The test
# programs compile their own copies of the units instead, on the framework's tracked allocation
# (cmake/TestProgram.cmake): they read them from the target's property LIBRARY_UNITS (absolute
# paths), and its include folder from LIBRARY_INCLUDE_DIR.
include_guard(DIRECTORY) # for the variable below; the function is defined once for all
include(${CMAKE_CURRENT_LIST_DIR}/CompileSettings.cmake)
include(GNUInstallDirs)

# Where the installed headers go, below the install prefix's include folder.
set(LIBRARY_HEADER_FOLDER c_libraries)

function(add_project_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "UNITS;LINKS")
    set(units "")
    set(headers "")
    foreach(unit IN LISTS arg_UNITS)
        get_filename_component(unit "${unit}" ABSOLUTE)
        string(REGEX REPLACE "[.]c$" ".h" header "${unit}")
        list(APPEND units "${unit}")
        list(APPEND headers "${header}")
    endforeach()
    list(GET units 0 first)
    get_filename_component(include_dir "${first}" DIRECTORY)

    set_property(GLOBAL APPEND PROPERTY PROJECT_LIBRARIES ${name})
    if(MUTATION_SCHEMATA_DIR)
        # The mutation build compiles the units' mutant copies only (cmake/Mutation.cmake).
        add_library(${name} INTERFACE)
        set_target_properties(${name} PROPERTIES LIBRARY_UNITS "${units}" LIBRARY_INCLUDE_DIR "${include_dir}")
        return()
    endif()
    add_library(${name} STATIC ${units})
    add_library(c_libraries::${name} ALIAS ${name})
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${include_dir}>"
        "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${LIBRARY_HEADER_FOLDER}>")
    target_compile_definitions(${name} PRIVATE LIBRARY_PLAIN_MALLOC)
    target_link_libraries(${name} PUBLIC ${arg_LINKS})
    set_project_compile_settings(${name})
    set_target_properties(${name} PROPERTIES PUBLIC_HEADER "${headers}" LIBRARY_UNITS "${units}"
        LIBRARY_INCLUDE_DIR "${include_dir}" EXPORT_NAME ${name})
    install(TARGETS ${name} EXPORT c_libraries
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${LIBRARY_HEADER_FOLDER})
endfunction()
