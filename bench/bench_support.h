// What every benchmark of the list and its peers shares: the list lengths, the payloads, the
// lists kept for the walking benchmarks, the memory they take and the per-element counter.
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include "framework_tracking.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench
{

// Every benchmark runs for lists of these lengths.
constexpr std::size_t lengths[] = {10, 100, 1000, 10000};

inline void list_lengths(benchmark::internal::Benchmark *b)
{
    for (std::size_t n : lengths)
        b->Arg(static_cast<std::int64_t>(n));
}

// n distinct texts of the same length, "item-00000" on, and a separate copy of the
// last one to search for, so that a search has to compare texts, not pointers.
class Payloads
{
  public:
    explicit Payloads(std::size_t n)
    {
        texts_.reserve(n);
        for (std::size_t i = 0; i < n; i++) {
            char text[32];
            std::snprintf(text, sizeof text, "item-%05zu", i);
            texts_.emplace_back(text);
        }
        probe_ = texts_.empty() ? std::string() : texts_.back();
    }

    std::size_t size() const
    {
        return texts_.size();
    }
    void *operator[](std::size_t i)
    {
        return texts_[i].data();
    }
    const char *probe() const
    {
        return probe_.c_str();
    }

  private:
    std::vector<std::string> texts_;
    std::string probe_;
};

// The payloads for lists of n elements, made once per program, so that every implementation
// stores the very same pointers.
inline Payloads &payloads_for(std::size_t n)
{
    static std::map<std::size_t, Payloads> made;
    return made.try_emplace(n, n).first->second;
}

// Bytes the program holds from the C allocator, in chunks in use (their headers included) and
// in blocks mapped for it. GLib's slice allocator and the framework's tracking allocator take
// their memory from it too.
inline double heap_in_use()
{
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Bytes per element that lists of n elements of an implementation take, measured when the
// program starts, by name ("list_plain", "gslist", ...) and n.
inline std::map<std::string, std::map<std::size_t, double>> &memory_per_element()
{
    static std::map<std::string, std::map<std::size_t, double>> measured;
    return measured;
}

inline double memory_per_element(const std::string &name, std::size_t n)
{
    return memory_per_element().at(name).at(n);
}

// The heap that make(payloads_for(n)) takes per element, the list's own record included:
// the heap in use before and after making enough lists of n elements to hold at least
// 20000 elements in all, divided by that count, so that the few blocks an allocator keeps
// cached for reuse (glibc's per-thread cache, which counts as in use) do not show. It is
// measured in a child process, which starts from this process's heap and is then thrown away:
// an allocator that keeps the blocks given back to it for later (GLib's slice allocator does)
// would otherwise hand the next measurement blocks it already holds. A list of one element is
// made and destroyed first, so that an allocator's own setup (the framework's leak table,
// GLib's per-thread caches) is not counted as the lists'. NaN when no child can be started.
template <typename Make, typename Destroy> double measure_memory(std::size_t n, Make make, Destroy destroy)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return std::nan("");
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        destroy(make(payloads_for(1)));
        Payloads &payloads = payloads_for(n);
        std::size_t copies = (20000 + n - 1) / n;
        std::vector<decltype(make(payloads))> lists;
        lists.reserve(copies);
        double before = heap_in_use();
        for (std::size_t i = 0; i < copies; i++)
            lists.push_back(make(payloads));
        double bytes = (heap_in_use() - before) / static_cast<double>(copies * n);
        for (auto &list : lists)
            destroy(std::move(list));
        ssize_t written = write(pipe_ends[1], &bytes, sizeof bytes);
        _exit(written == static_cast<ssize_t>(sizeof bytes) ? 0 : 1);
    }
    close(pipe_ends[1]);
    double bytes = std::nan("");
    if (child > 0 && read(pipe_ends[0], &bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes))
        bytes = std::nan("");
    close(pipe_ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return bytes;
}

// What measures the memory per element of each implementation: registered when the program
// starts, run by main once every kept list has been made (measuring churns the heap).
inline std::vector<std::function<void()>> &memory_measurements()
{
    static std::vector<std::function<void()>> measurements;
    return measurements;
}

inline void measure_all_memory()
{
    for (auto &measure : memory_measurements())
        measure();
}

// Registers the measurement of an implementation's memory per element for every length.
template <typename Make, typename Destroy> bool measure_memory(const std::string &name, Make make, Destroy destroy)
{
    memory_measurements().push_back([name, make, destroy]() {
        require_framework_tracking_off("memory is measured");
        for (std::size_t n : lengths)
            memory_per_element()[name][n] = measure_memory(n, make, destroy);
    });
    return true;
}

// make(payloads_for(n)) for every length, keyed by length. The lists that size, last, find and
// walk run on are made this way when the program starts, before any benchmark has churned the
// heap, so their nodes lie in memory as a freshly built list's do, whichever benchmark runs first.
template <typename Make> auto kept_lists(Make make)
{
    require_framework_tracking_off("the kept lists are made");
    std::map<std::size_t, decltype(make(payloads_for(0)))> made;
    for (std::size_t n : lengths)
        made.emplace(n, make(payloads_for(n)));
    return made;
}

inline std::size_t length_of(const benchmark::State &state)
{
    return static_cast<std::size_t>(state.range(0));
}

// Shows the time per element visited (or appended) as "per_element" in the console, so that
// lists of different lengths compare; the report computes its own from the CPU time.
inline void count_elements(benchmark::State &state, std::size_t per_iteration)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * per_iteration));
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(per_iteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The memory per element of the implementation a build benchmark builds, as a counter.
inline void count_memory(benchmark::State &state, double bytes_per_element)
{
    state.counters["bytes_per_element"] = bytes_per_element;
}

} // namespace bench

#endif // BENCH_SUPPORT_H
