// The benchmark program: every form of the list and every peer in one run. Adds to the
// results' context what the report needs to state: the compilers and flags the program was
// built with, the CPUs it could run on, and which operator new the peers used. Before the
// benchmarks, it measures the memory per element of every implementation.
#include "bench_support.h"
#include "build_info.h"
#include "framework_tracking.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <sched.h>

#include <string>

namespace
{

// The CPUs this process may run on, as "0-3 6" (ranges, separated by spaces).
std::string allowed_cpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return "unknown";
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
        if (!CPU_ISSET(cpu, &set))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set))
            last++;
        if (!text.empty())
            text += ' ';
        text += std::to_string(cpu);
        if (last > cpu)
            text += '-' + std::to_string(last);
        cpu = last;
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    bench::require_framework_tracking_off("the benchmarks start");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("c_compiler", BENCH_C_COMPILER);
    benchmark::AddCustomContext("cxx_compiler", BENCH_CXX_COMPILER);
    benchmark::AddCustomContext("build_type", BENCH_BUILD_TYPE);
    benchmark::AddCustomContext("c_flags", BENCH_C_FLAGS);
    benchmark::AddCustomContext("cxx_flags", BENCH_CXX_FLAGS);
    benchmark::AddCustomContext("lto_flags", BENCH_LTO_FLAGS);
    benchmark::AddCustomContext("glib_version", std::to_string(glib_major_version) + "." +
                                                    std::to_string(glib_minor_version) + "." +
                                                    std::to_string(glib_micro_version));
    benchmark::AddCustomContext("cpus_allowed", allowed_cpus());
    benchmark::AddCustomContext("operator_new", "the test framework's; its leak tracking on only for the tracked list");
    bench::measure_all_memory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
