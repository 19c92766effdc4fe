# The target console_texts: what a program needs to include tests/library_tests/src/console_texts.h,
# the console texts of tests/console_texts.json, which the build writes into a header of C++
# constants (namespace console_texts::templates). Included by every folder of such a program.

# write_console_texts_header(<folder>): writes <folder>/console_text_templates.h.
function(write_console_texts_header folder)
    set(texts_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/console_texts.json")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${texts_file}")
    file(READ "${texts_file}" texts)
    string(JSON count LENGTH "${texts}")
    math(EXPR last "${count} - 1")
    set(header "// Written by the build from tests/console_texts.json: edit that file, not this one.\n")
    string(APPEND header "#ifndef CONSOLE_TEXT_TEMPLATES_H\n#define CONSOLE_TEXT_TEMPLATES_H\n\n")
    string(APPEND header "namespace console_texts::templates\n{\n")
    foreach(index RANGE ${last})
        string(JSON name MEMBER "${texts}" ${index})
        if(NOT name STREQUAL "about")
            string(JSON text GET "${texts}" ${name})
            string(APPEND header "constexpr char ${name}[] = R\"text(${text})text\";\n")
        endif()
    endforeach()
    string(APPEND header "} // namespace console_texts::templates\n\n#endif\n")
    set(output "${folder}/console_text_templates.h")
    set(old "")
    if(EXISTS "${output}")
        file(READ "${output}" old)
    endif()
    if(NOT old STREQUAL header) # unchanged, it is not rewritten, and nothing compiles again
        file(WRITE "${output}" "${header}")
    endif()
endfunction()

if(NOT TARGET console_texts)
    write_console_texts_header("${CMAKE_BINARY_DIR}/console_texts")
    add_library(console_texts INTERFACE)
    target_include_directories(console_texts INTERFACE "${CMAKE_BINARY_DIR}/console_texts"
        "${CMAKE_CURRENT_LIST_DIR}/library_tests/src")
endif()
