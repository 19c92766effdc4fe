# check_faults_table(<faults.json>): stops with an error naming the first entry of the table of
# planted faults that could show nothing: an entry must fail at least one test, and its exit status
# must be the number of tests it fails (the framework's exit status). Included by the build; run
# alone as `cmake -DFAULTS=<faults.json> -P faults_table.cmake`.
function(check_faults_table file)
    file(READ "${file}" faults)
    string(JSON count LENGTH "${faults}")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON fault MEMBER "${faults}" ${index})
        string(JSON failing LENGTH "${faults}" ${fault} failing_tests)
        string(JSON exit_status GET "${faults}" ${fault} exit_status)
        if(failing EQUAL 0 OR NOT exit_status EQUAL failing)
            # An indented line is printed as it is, never wrapped.
            message(FATAL_ERROR "${file}: a fault must fail at least one test, and its exit_status must be the "
                "number of tests it fails:\n  ${fault} fails ${failing} and has exit_status ${exit_status}")
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    check_faults_table("${FAULTS}")
endif()
