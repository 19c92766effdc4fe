# The two libraries, as every program of the project compiles them: the test programs
# (TestProgram.cmake), the benchmarks and the fuzz target all include this file. The units of
# each are listed once, in its folder's CMakeLists.txt (common_c/, scheduler_c/); this file
# adds those folders when the including project has not, and reads their units back:
#   LIST_LIBRARY_UNITS, SCHEDULER_LIBRARY_UNITS, ALL_LIBRARY_UNITS   the units (absolute paths)
#   LIST_LIBRARY_DIR, SCHEDULER_LIBRARY_DIR                          their include folders
include_guard(DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/CompileSettings.cmake)

get_filename_component(PROJECT_ROOT_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
# A program's folder built as a project of its own adds the libraries below its build folder.
foreach(library IN ITEMS common_c scheduler_c)
    if(NOT TARGET ${library})
        add_subdirectory("${PROJECT_ROOT_DIR}/${library}" "${CMAKE_BINARY_DIR}/libraries/${library}")
    endif()
endforeach()

get_target_property(LIST_LIBRARY_UNITS common_c LIBRARY_UNITS)
get_target_property(SCHEDULER_LIBRARY_UNITS scheduler_c LIBRARY_UNITS)
get_target_property(LIST_LIBRARY_DIR common_c LIBRARY_INCLUDE_DIR)
get_target_property(SCHEDULER_LIBRARY_DIR scheduler_c LIBRARY_INCLUDE_DIR)
if(MUTATION_SCHEMATA_DIR) # the mutation preset only
    include(${CMAKE_CURRENT_LIST_DIR}/Mutation.cmake)
endif()
set(ALL_LIBRARY_UNITS ${SCHEDULER_LIBRARY_UNITS} ${LIST_LIBRARY_UNITS})
