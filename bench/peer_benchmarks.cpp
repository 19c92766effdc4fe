// The list's peers, measured on the same payloads and operations as the list:
//  - GLib's GSList, which also keeps no length and no tail, so length and last walk; built
//    both with g_slist_append (which walks to the tail, as the list's append must) and the way
//    its users build one, g_slist_prepend and one g_slist_reverse at the end;
//  - std::forward_list, used as its users would: appends after a tail iterator they keep;
//  - the floor: plain loops over the list's own nodes (raw_chase.h), and two empty out-of-line
//    calls per element with no list at all (calls.h).
// Every search calls its match function through a pointer, and every match function is one
// out-of-line call of strcmp (calls.h).
#include "bench_support.h"
#include "calls.h"
#include "framework_tracking.h"
#include "linked_list.h"
#include "raw_chase.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <forward_list>
#include <iterator>
#include <new>

namespace bench
{
linked_list *plain_kept_list(std::size_t n);
} // namespace bench

namespace
{

using bench::count_elements;
using bench::length_of;
using bench::Payloads;

// ---- GSList ----------------------------------------------------------------------------

GSList *appended_gslist(Payloads &payloads)
{
    GSList *list = nullptr;
    for (std::size_t i = 0; i < payloads.size(); i++)
        list = g_slist_append(list, payloads[i]);
    return list;
}

GSList *prepended_gslist(Payloads &payloads)
{
    GSList *list = nullptr;
    for (std::size_t i = 0; i < payloads.size(); i++)
        list = g_slist_prepend(list, payloads[i]);
    return g_slist_reverse(list);
}

// Made when the program starts, as the list's, and kept until it ends. Both ways of building
// allocate the nodes in the order of the elements, so the kept lists are alike in memory.
const auto gslists = bench::kept_lists(prepended_gslist);
const bool gslist_memory_measured = bench::measure_memory("gslist", prepended_gslist, g_slist_free);

template <GSList *(*fill)(Payloads &)> void gslist_build(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    for (auto _ : state) {
        GSList *list = fill(payloads);
        benchmark::DoNotOptimize(list);
        g_slist_free(list);
    }
    count_elements(state, payloads.size());
    bench::count_memory(state, bench::memory_per_element("gslist", payloads.size()));
}

void gslist_size(benchmark::State &state)
{
    GSList *list = gslists.at(length_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(g_slist_length(list));
    count_elements(state, length_of(state));
}

void gslist_last(benchmark::State &state)
{
    GSList *list = gslists.at(length_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(g_slist_last(list));
    count_elements(state, length_of(state));
}

void gslist_find(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    GSList *list = gslists.at(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(g_slist_find_custom(list, payloads.probe(), bench_text_differs));
    count_elements(state, payloads.size());
}

void gslist_walk(benchmark::State &state)
{
    GSList *list = gslists.at(length_of(state));
    for (auto _ : state) {
        std::uintptr_t seen = 0;
        for (const GSList *node = list; node != nullptr; node = node->next)
            seen ^= reinterpret_cast<std::uintptr_t>(node->data);
        benchmark::DoNotOptimize(seen);
    }
    count_elements(state, length_of(state));
}

// ---- std::forward_list -----------------------------------------------------------------

using ForwardList = std::forward_list<void *>;

ForwardList filled_forward_list(Payloads &payloads)
{
    ForwardList list;
    auto tail = list.before_begin();
    for (std::size_t i = 0; i < payloads.size(); i++)
        tail = list.insert_after(tail, payloads[i]);
    return list;
}

// Made when the program starts, as the list's, and kept until it ends.
const auto forward_lists = bench::kept_lists(filled_forward_list);
const bool forward_list_memory_measured =
    bench::measure_memory("forward_list", filled_forward_list, [](ForwardList &&) {});

void forward_list_build(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    for (auto _ : state) {
        ForwardList list = filled_forward_list(payloads);
        benchmark::DoNotOptimize(list);
    }
    count_elements(state, payloads.size());
    bench::count_memory(state, bench::memory_per_element("forward_list", payloads.size()));
}

// The same, with an allocator that calls malloc and free directly instead of the global
// operator new, which in this program is the framework's (forwarding to malloc while its
// tracking is off): the difference is what its operator new costs the peers.
template <typename T> struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <typename U> MallocAllocator(const MallocAllocator<U> &) {}
    T *allocate(std::size_t n)
    {
        void *block = std::malloc(n * sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T *>(block);
    }
    void deallocate(T *block, std::size_t)
    {
        std::free(block);
    }
    friend bool operator==(MallocAllocator, MallocAllocator)
    {
        return true;
    }
    friend bool operator!=(MallocAllocator, MallocAllocator)
    {
        return false;
    }
};

void forward_list_build_malloc(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    for (auto _ : state) {
        std::forward_list<void *, MallocAllocator<void *>> list;
        auto tail = list.before_begin();
        for (std::size_t i = 0; i < payloads.size(); i++)
            tail = list.insert_after(tail, payloads[i]);
        benchmark::DoNotOptimize(list);
    }
    count_elements(state, payloads.size());
}

// The same, with the test framework's leak tracking on, as in a test program: what linking the
// framework would cost the C++ peers if its operator new were left as it comes. Every block
// made here is given back here, so none crosses the switch.
void forward_list_build_tracking_new(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    double bytes_per_element;
    {
        bench::FrameworkTracking tracking(true);
        for (auto _ : state) {
            ForwardList list = filled_forward_list(payloads);
            benchmark::DoNotOptimize(list);
        }
        bytes_per_element = bench::measure_memory(payloads.size(), filled_forward_list, [](ForwardList &&) {});
    }
    count_elements(state, payloads.size());
    bench::count_memory(state, bytes_per_element);
}

void forward_list_size(benchmark::State &state)
{
    const ForwardList &list = forward_lists.at(length_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(std::distance(list.begin(), list.end()));
    count_elements(state, length_of(state));
}

// forward_list has no last(): a user without a kept tail steps to the final element.
void forward_list_last(benchmark::State &state)
{
    const ForwardList &list = forward_lists.at(length_of(state));
    for (auto _ : state) {
        auto last = list.before_begin();
        for (auto it = list.begin(); it != list.end(); ++it)
            last = it;
        benchmark::DoNotOptimize(last);
    }
    count_elements(state, length_of(state));
}

void forward_list_find(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    const ForwardList &list = forward_lists.at(payloads.size());
    const char *probe = payloads.probe();
    // Through a pointer the compiler cannot see through, as the other searches call theirs.
    COMP_F matches = bench_text_matches;
    benchmark::DoNotOptimize(matches);
    for (auto _ : state) {
        auto found = std::find_if(list.begin(), list.end(),
                                  [matches, probe](const void *element) { return matches(element, probe) != 0; });
        benchmark::DoNotOptimize(found);
    }
    count_elements(state, payloads.size());
}

void forward_list_walk(benchmark::State &state)
{
    const ForwardList &list = forward_lists.at(length_of(state));
    for (auto _ : state) {
        std::uintptr_t seen = 0;
        for (const void *payload : list)
            seen ^= reinterpret_cast<std::uintptr_t>(payload);
        benchmark::DoNotOptimize(seen);
    }
    count_elements(state, length_of(state));
}

// ---- the floor: raw loops over the list's own nodes -------------------------------------

// Runs `chase` on the nodes of the very list that the plain list's benchmarks walk.
template <typename Chase> void on_list_nodes(benchmark::State &state, Chase chase)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    const linked_list *list = bench::plain_kept_list(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(chase(list, payloads.probe()));
    count_elements(state, payloads.size());
}

void raw_size(benchmark::State &state)
{
    on_list_nodes(state, [](const linked_list *list, const char *) { return raw_chase_size(list); });
}

void raw_last(benchmark::State &state)
{
    on_list_nodes(state, [](const linked_list *list, const char *) { return raw_chase_last(list); });
}

void raw_find(benchmark::State &state)
{
    on_list_nodes(state, [](const linked_list *list, const char *probe) {
        return raw_chase_find(list, bench_text_matches, probe);
    });
}

void raw_walk(benchmark::State &state)
{
    on_list_nodes(state, [](const linked_list *list, const char *) { return raw_chase_walk(list); });
}

// A walk's two calls per element (has_next, next) with no list behind them: the same loop as
// the list's walk, calling two empty out-of-line functions instead.
void two_empty_calls(benchmark::State &state)
{
    std::size_t n = length_of(state);
    int position = 0;
    for (auto _ : state) {
        std::uintptr_t seen = 0;
        for (std::size_t i = 0; i < n && bench_empty_has_next(&position); i++)
            seen ^= reinterpret_cast<std::uintptr_t>(bench_empty_next(&position));
        benchmark::DoNotOptimize(seen);
    }
    count_elements(state, n);
}

} // namespace

BENCHMARK(gslist_build<appended_gslist>)->Name("build/gslist_append")->Apply(bench::list_lengths);
BENCHMARK(gslist_build<prepended_gslist>)->Name("build/gslist_prepend_reverse")->Apply(bench::list_lengths);
BENCHMARK(gslist_size)->Name("size/gslist")->Apply(bench::list_lengths);
BENCHMARK(gslist_last)->Name("last/gslist")->Apply(bench::list_lengths);
BENCHMARK(gslist_find)->Name("find/gslist")->Apply(bench::list_lengths);
BENCHMARK(gslist_walk)->Name("walk/gslist")->Apply(bench::list_lengths);

BENCHMARK(forward_list_build)->Name("build/forward_list")->Apply(bench::list_lengths);
BENCHMARK(forward_list_build_malloc)->Name("build/forward_list_malloc")->Apply(bench::list_lengths);
BENCHMARK(forward_list_build_tracking_new)->Name("build/forward_list_tracking_new")->Apply(bench::list_lengths);
BENCHMARK(forward_list_size)->Name("size/forward_list")->Apply(bench::list_lengths);
BENCHMARK(forward_list_last)->Name("last/forward_list")->Apply(bench::list_lengths);
BENCHMARK(forward_list_find)->Name("find/forward_list")->Apply(bench::list_lengths);
BENCHMARK(forward_list_walk)->Name("walk/forward_list")->Apply(bench::list_lengths);

BENCHMARK(raw_size)->Name("size/raw_chase")->Apply(bench::list_lengths);
BENCHMARK(raw_last)->Name("last/raw_chase")->Apply(bench::list_lengths);
BENCHMARK(raw_find)->Name("find/raw_chase")->Apply(bench::list_lengths);
BENCHMARK(raw_walk)->Name("walk/raw_chase")->Apply(bench::list_lengths);
BENCHMARK(two_empty_calls)->Name("walk/two_empty_calls")->Apply(bench::list_lengths);
