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

set(holding "")
foreach(source IN LISTS SOURCE)
    file(READ "${source}" text)
    string(FIND "${text}" "${find}" first)
    if(first EQUAL -1)
        continue()
    endif()
    string(FIND "${text}" "${find}" last REVERSE)
    if(holding OR NOT first EQUAL last)
        message(FATAL_ERROR "cannot apply fault ${FAULT}: this text must occur exactly once in ${SOURCE}:\n${find}")
    endif()
    set(holding "${source}")
    string(REPLACE "${find}" "${replace}" faulted "${text}")
endforeach()
if(NOT holding)
    message(FATAL_ERROR "cannot apply fault ${FAULT}: no unit of ${SOURCE} holds this text:\n${find}")
endif()
file(WRITE "${OUTPUT}" "${faulted}")
