// Built with the framework's leak detection macros off (CPPUTEST_MEM_LEAK_DETECTION_DISABLED),
// so that its headers do not redefine `new` here; the framework library itself is unchanged.
#include "framework_tracking.h"

#include <cstdio>
#include <cstdlib>

#include "CppUTest/TestHarness.h"

#include "CppUTest/MemoryLeakWarningPlugin.h"

void bench::framework_tracking_off()
{
    MemoryLeakWarningPlugin::turnOffNewDeleteOverloads();
}

void bench::framework_tracking_on()
{
    MemoryLeakWarningPlugin::turnOnDefaultNotThreadSafeNewDeleteOverloads();
}

bool bench::framework_tracking_is_on()
{
    return MemoryLeakWarningPlugin::areNewDeleteOverloaded();
}

void bench::require_framework_tracking_off(const char *what)
{
    if (framework_tracking_is_on()) {
        std::fprintf(stderr, "list_bench: the test framework's leak tracking is on while %s\n", what);
        std::exit(1);
    }
}

// Before any of the program's own static objects is made (they are made at the default
// priority, after this), so that the peers' blocks never go through the leak tracking.
__attribute__((constructor(101))) static void tracking_off_from_the_start()
{
    bench::framework_tracking_off();
}
