# Run by ctest as a script (cmake -P) on the object files of the library units: fails, naming the
# unit and the symbol, for every symbol that lies in writable static storage (.data, .bss and
# their kin). The libraries keep no state between calls, so such a symbol is state that one call
# leaves for the next (a shared formatting buffer, a cached tail, a count of every list). Read-only
# data (const tables, string literals, and .data.rel.ro, which is written by the loader only) is
# fine. Expects `nm` (the toolchain's, so that it reads the objects of a cross build too) and
# `objects` (a list) to be set.

# A writable section: .data, .bss, small and thread-local data, their per-symbol sections
# (.data.x, .bss$x), and common symbols. The first capture is the section's family.
set(writable "^[.](data|bss|sdata|sbss|tdata|tbss)([.$].*)?$|^[*]COM[*]$|^COMMON$")
set(read_only_after_relocation "^[.]data[.]rel[.]ro([.$].*)?$")

if(NOT objects)
    message(FATAL_ERROR "no object files given")
endif()
# One nm run over all the objects (each start of nm costs more than reading an object): the
# System V format heads each object's symbols with "Symbols from <object>:" and names each
# symbol's section, as the class letter alone cannot tell .data.rel.ro (a table of pointers to
# literals) from .data.
foreach(object IN LISTS objects)
    if(NOT EXISTS "${object}")
        message(FATAL_ERROR "no object file ${object}")
    endif()
endforeach()
# GNU nm first loads every linker plugin installed, clang's gold plugins among them, which bring all
# of LLVM (some 50 ms a run): a plugin named that cannot load spares it that. The objects are not
# LTO objects, and one that nm could not read would list no function (below). llvm-nm has no plugins.
execute_process(COMMAND "${nm}" --version OUTPUT_VARIABLE version ERROR_QUIET)
set(no_plugins "")
if(version MATCHES "^GNU nm")
    set(no_plugins --plugin /dev/null)
endif()
execute_process(COMMAND "${nm}" ${no_plugins} --format=sysv ${objects} OUTPUT_VARIABLE listing ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${nm} failed (${status}): ${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(findings "")
set(unit "")
foreach(line IN LISTS lines)
    if(line MATCHES "^Symbols from (.*):$")
        get_filename_component(unit "${CMAKE_MATCH_1}" NAME)
        string(REGEX REPLACE "[.](o|obj)$" "" unit "${unit}")
        set(functions_of_${unit} 0)
        continue()
    endif()
    # name|value|class|type|size|line|section
    if(NOT line MATCHES "^([^|]*)[|][^|]*[|] *([A-Za-z?]) *[|][^|]*[|][^|]*[|][^|]*[|](.*)$")
        continue()
    endif()
    string(STRIP "${CMAKE_MATCH_1}" name)
    set(class "${CMAKE_MATCH_2}")
    string(STRIP "${CMAKE_MATCH_3}" section)
    if(class STREQUAL "T")
        math(EXPR functions_of_${unit} "${functions_of_${unit}} + 1")
    endif()
    # COFF lists every section by its own name as a symbol, used or not.
    if(name STREQUAL section)
        continue()
    endif()
    if(class STREQUAL "C" OR (section MATCHES "${writable}" AND NOT section MATCHES "${read_only_after_relocation}"))
        string(APPEND findings "\n  ${unit}: ${name} (in ${section})")
    endif()
endforeach()
# Every unit defines public functions: an object without any listed was not read right.
foreach(object IN LISTS objects)
    get_filename_component(unit "${object}" NAME)
    string(REGEX REPLACE "[.](o|obj)$" "" unit "${unit}")
    if(NOT functions_of_${unit})
        message(FATAL_ERROR "${unit}: ${nm} lists no function of ${object}:\n${listing}")
    endif()
endforeach()
if(findings)
    string(REGEX MATCHALL "\n" symbols "${findings}")
    list(LENGTH symbols count)
    message(FATAL_ERROR "writable static data in the library units (${count} symbols):${findings}")
endif()
list(LENGTH objects count)
message(STATUS "no writable static data in the ${count} library units")
