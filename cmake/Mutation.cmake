# The mutation preset's build (tools/mutation.py): every program compiles the mutant schemata of
# the library units, which the tool writes to MUTATION_SCHEMATA_DIR with the same layout as the
# source tree, instead of the units themselves. Included by Libraries.cmake only when that
# variable is set, which no other preset does.
foreach(variable IN ITEMS LIST_LIBRARY_UNITS SCHEDULER_LIBRARY_UNITS LIST_LIBRARY_DIR SCHEDULER_LIBRARY_DIR)
    list(TRANSFORM ${variable} REPLACE "^${PROJECT_ROOT_DIR}/" "${MUTATION_SCHEMATA_DIR}/")
endforeach()
if(NOT IS_DIRECTORY "${LIST_LIBRARY_DIR}")
    message(FATAL_ERROR "no mutant schemata in ${MUTATION_SCHEMATA_DIR}: the mutation build is made by ./project mutation")
endif()
