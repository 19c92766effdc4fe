# i686 (included by tests/canaries/CMakeLists.txt in that target's build): a test of the Date unit
# that counts 36 minutes of processor time in clock_t (i686/clock_product.cpp), which only a target
# with a 32-bit clock_t of microseconds overflows.
add_test_program(canary_clock_product SOURCES ${library_tests_dir}/RunAllTests.cpp i686/clock_product.cpp
    LIBRARY_UNITS ${ALL_LIBRARY_UNITS} NO_COVERAGE)
