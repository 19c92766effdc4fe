#include "CppUTest/CommandLineTestRunner.h"
#include "CppUTest/TestHarness.h"

#include "fault.h"

// A test program whose one test passes as far as the framework can tell: the fault it commits is
// in plain C code that the framework's leak checker does not see, so only memcheck can find it.
TEST_GROUP(valgrind_canary){};

TEST(valgrind_canary, commits_a_fault_only_memcheck_sees)
{
    commit_fault();
}

int main(int argc, char **argv)
{
    return CommandLineTestRunner::RunAllTests(argc, argv);
}
