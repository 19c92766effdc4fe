#include "CppUTest/CommandLineTestRunner.h"

// Hands the command line to the framework: -v, -sg <group>, -sn <name>, -ln, -ojunit and the rest apply.
int main(int argc, char **argv)
{
    return CommandLineTestRunner::RunAllTests(argc, argv);
}
