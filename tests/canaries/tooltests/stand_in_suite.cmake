# A stand-in for the project's suite, which the tooltests rows of tests/self_checks.tsv copy over the
# top CMakeLists.txt of a throwaway copy of the checkout, so that a run of `./project watch` there
# takes a fraction of a second: first an entry that passes though its output speaks of a failure,
# then a broken one, whose failure is CppUTest's lines.
cmake_minimum_required(VERSION 3.25)
project(stand_in_suite NONE)
enable_testing()
add_test(NAME stand_in.passes_though_it_speaks_of_failure
    COMMAND sh -c "echo 'stand_in.cpp:3: error: Failure in TEST(StandIn, passes)'")
add_test(NAME stand_in.broken
    COMMAND sh -c "printf '%s\n\t%s\n\t%s\n' 'stand_in.cpp:7: error: Failure in TEST(StandIn, broken)' 'expected <08:01>' 'but was  <08:00>'; exit 1")
