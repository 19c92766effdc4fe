# Writes a copy of a library unit with one fault of a faults table (faults.json) put in:
#   cmake -DFAULTS=<faults.json> -DFAULT=<name> "-DSOURCE=<unit>[;<unit>...]" -DOUTPUT=<file> -P apply_fault.cmake
# Of several units, the fault goes into the one that holds its text. Stops with an error unless
# exactly one unit holds the text to replace, exactly once, so a fault that can no longer be
# applied never yields a variant that passes for the wrong reason.
file(READ "${FAULTS}" faults)
string(JSON find ERROR_VARIABLE unknown GET "${faults}" "${FAULT}" find)
if(unknown)
    message(FATAL_ERROR "unknown fault '${FAULT}' in ${FAULTS}")
endif()
string(JSON replace GET "${faults}" "${FAULT}" replace)

include("${CMAKE_CURRENT_LIST_DIR}/unit_holding.cmake")
unit_holding("cannot apply fault ${FAULT}" "${find}" "${SOURCE}" holding)
string(REPLACE "${find}" "${replace}" faulted "${holding_content}")
# Written only when it differs from what is there: a unit saved unchanged (or touched) then leaves
# the faulted copy, and so its compile and its program's link, alone (the build's custom commands
# look at their outputs' times again after they run).
set(written "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" written)
endif()
if(NOT written STREQUAL faulted)
    file(WRITE "${OUTPUT}" "${faulted}")
endif()
