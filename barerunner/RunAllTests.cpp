#include "CppUTest/CommandLineTestRunner.h"

// The framework's runner with no tests linked: the command line is passed on unchanged.
int main(int argc, char **argv)
{
    return CommandLineTestRunner::RunAllTests(argc, argv);
}
