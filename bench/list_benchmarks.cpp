// The list's own operations. This file is built once for each form of the list in the same
// program; LIST_FORM names the form (plain, tracked or lto). The build links each form's list
// unit with its build of this file so that this file calls the list of its own form
// (bench/CMakeLists.txt).
#include "bench_support.h"
#include "calls.h"
#include "framework_tracking.h"
#include "linked_list.h"

#include <cstdint>

#ifndef LIST_FORM
#error "LIST_FORM must name the form of the list"
#endif

#define BENCH_TEXT(x) #x
#define BENCH_STRING(x) BENCH_TEXT(x)
#define BENCH_JOIN(a, b) a##_##b
#define BENCH_NAMED(form, name) BENCH_JOIN(form, name)

// "list_plain", "list_tracked", "list_lto"
#define LIST_NAME "list_" BENCH_STRING(LIST_FORM)

// The tracked form's blocks go through the framework's leak tracking, as in the test programs
// (LIST_TRACKED=1): it is switched on around everything of this form that makes or gives back
// a block of the list, and off again after.
#ifndef LIST_TRACKED
#define LIST_TRACKED 0
#endif

namespace
{

using bench::count_elements;
using bench::length_of;
using bench::Payloads;

using Allocation = bench::FrameworkTracking;

linked_list *filled_list(Payloads &payloads)
{
    Allocation allocation(LIST_TRACKED);
    linked_list *list = linked_list_create();
    for (std::size_t i = 0; i < payloads.size(); i++)
        linked_list_add(list, payloads[i]);
    return list;
}

void destroyed(linked_list *list)
{
    Allocation allocation(LIST_TRACKED);
    linked_list_destroy(list);
}

// Made when the program starts, kept until it ends.
const auto lists = bench::kept_lists(filled_list);
const bool memory_measured = bench::measure_memory(LIST_NAME, filled_list, destroyed);

// Create, n appends (each one walks from the head), destroy.
void build(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    {
        Allocation allocation(LIST_TRACKED);
        for (auto _ : state) {
            linked_list *list = linked_list_create();
            for (std::size_t i = 0; i < payloads.size(); i++)
                linked_list_add(list, payloads[i]);
            benchmark::DoNotOptimize(list);
            linked_list_destroy(list);
        }
    }
    count_elements(state, payloads.size());
    bench::count_memory(state, bench::memory_per_element(LIST_NAME, payloads.size()));
}

void size(benchmark::State &state)
{
    linked_list *list = lists.at(length_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(linked_list_size(list));
    count_elements(state, length_of(state));
}

void last(benchmark::State &state)
{
    linked_list *list = lists.at(length_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(linked_list_last(list));
    count_elements(state, length_of(state));
}

// Searches for the last element's text: every element is compared.
void find(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    linked_list *list = lists.at(payloads.size());
    {
        Allocation allocation(LIST_TRACKED);
        for (auto _ : state)
            benchmark::DoNotOptimize(linked_list_find(list, bench_text_matches, payloads.probe()));
    }
    count_elements(state, payloads.size());
}

// A caller's walk over every payload with an iterator.
void walk(benchmark::State &state)
{
    linked_list *list = lists.at(length_of(state));
    {
        Allocation allocation(LIST_TRACKED);
        for (auto _ : state) {
            std::uintptr_t seen = 0;
            list_iterator *iter = linked_list_begin(list);
            while (linked_list_has_next(iter))
                seen ^= reinterpret_cast<std::uintptr_t>(linked_list_next(iter));
            linked_list_end(iter);
            benchmark::DoNotOptimize(seen);
        }
    }
    count_elements(state, length_of(state));
}

} // namespace

namespace bench
{
// The kept list of n elements of this form (the raw chase walks the plain form's).
linked_list *BENCH_NAMED(LIST_FORM, kept_list)(std::size_t n);
} // namespace bench

linked_list *bench::BENCH_NAMED(LIST_FORM, kept_list)(std::size_t n)
{
    return lists.at(n);
}

BENCHMARK(build)->Name("build/" LIST_NAME)->Apply(bench::list_lengths);
BENCHMARK(size)->Name("size/" LIST_NAME)->Apply(bench::list_lengths);
BENCHMARK(last)->Name("last/" LIST_NAME)->Apply(bench::list_lengths);
BENCHMARK(find)->Name("find/" LIST_NAME)->Apply(bench::list_lengths);
BENCHMARK(walk)->Name("walk/" LIST_NAME)->Apply(bench::list_lengths);
