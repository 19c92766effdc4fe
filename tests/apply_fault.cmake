# Writes a copy of the list unit with one named fault put in:
#   cmake -DFAULT=<name> -DSOURCE=<linked_list.c> -DOUTPUT=<file> -P apply_fault.cmake
# Stops with an error when the text to replace does not occur exactly once, so a fault that can
# no longer be applied never yields a variant that passes for the wrong reason.
if(FAULT STREQUAL "size_counts_head")
    set(find "size_t count = 0;")
    set(replace "size_t count = 1;")
elseif(FAULT STREQUAL "link_before_payload")
    set(find "    void *data;\n    struct list_node *next;")
    set(replace "    struct list_node *next;\n    void *data;")
else()
    message(FATAL_ERROR "unknown fault '${FAULT}'")
endif()

file(READ "${SOURCE}" text)
string(FIND "${text}" "${find}" first)
string(FIND "${text}" "${find}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "cannot apply fault ${FAULT} to ${SOURCE}: this text must occur exactly once:\n${find}")
endif()
string(REPLACE "${find}" "${replace}" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
