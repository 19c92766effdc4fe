# Writes a copy of the list unit with one fault of faults.json put in:
#   cmake -DFAULTS=<faults.json> -DFAULT=<name> -DSOURCE=<linked_list.c> -DOUTPUT=<file> -P apply_fault.cmake
# Stops with an error when the text to replace does not occur exactly once, so a fault that can
# no longer be applied never yields a variant that passes for the wrong reason.
file(READ "${FAULTS}" faults)
string(JSON find ERROR_VARIABLE unknown GET "${faults}" "${FAULT}" find)
if(unknown)
    message(FATAL_ERROR "unknown fault '${FAULT}' in ${FAULTS}")
endif()
string(JSON replace GET "${faults}" "${FAULT}" replace)

file(READ "${SOURCE}" text)
string(FIND "${text}" "${find}" first)
string(FIND "${text}" "${find}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "cannot apply fault ${FAULT} to ${SOURCE}: this text must occur exactly once:\n${find}")
endif()
string(REPLACE "${find}" "${replace}" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
