# The mutation preset's build (tools/mutation.py): every program compiles the mutant schemata of
# the library units, which the tool writes to MUTATION_SCHEMATA_DIR with the same layout as the
# source tree, instead of the units themselves. Included by Libraries.cmake only when that
# variable is set, which no other preset does.
set(LIST_LIBRARY_DIR "${MUTATION_SCHEMATA_DIR}/common_c")
set(SCHEDULER_LIBRARY_DIR "${MUTATION_SCHEMATA_DIR}/scheduler_c/src")
if(NOT IS_DIRECTORY "${LIST_LIBRARY_DIR}")
    message(FATAL_ERROR "no mutant schemata in ${MUTATION_SCHEMATA_DIR}: the mutation build is made by ./project mutation")
endif()
