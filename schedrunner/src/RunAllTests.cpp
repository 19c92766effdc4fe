#include "CppUTest/CommandLineTestRunner.h"

// Runs every linked test in verbose form, whatever the command line says.
int main(int, char **)
{
    const char *verbose[] = {"", "-v"};
    return CommandLineTestRunner::RunAllTests(2, verbose);
}
