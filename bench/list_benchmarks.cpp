// The list's own operations. This file is built twice, once against each form of the
// list's memory header; LIST_FORM names the form ("plain" or "tracked") in the results.
#include "bench_support.h"
#include "linked_list.h"

#ifndef LIST_FORM
#error "LIST_FORM must name the form of the list's memory header"
#endif

namespace
{

using bench::count_elements;
using bench::length_of;
using bench::Payloads;

linked_list *filled_list(Payloads &payloads)
{
    linked_list *list = linked_list_create();
    for (std::size_t i = 0; i < payloads.size(); i++)
        linked_list_add(list, payloads[i]);
    return list;
}

// Create, n appends (each one walks from the head), destroy.
void build(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    for (auto _ : state) {
        linked_list *list = filled_list(payloads);
        benchmark::DoNotOptimize(list);
        linked_list_destroy(list);
    }
    count_elements(state, payloads.size());
}

void size(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    linked_list *list = bench::list_of(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(linked_list_size(list));
    count_elements(state, payloads.size());
}

void last(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    linked_list *list = bench::list_of(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(linked_list_last(list));
    count_elements(state, payloads.size());
}

// Searches for the last element's text: every element is compared.
void find(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    linked_list *list = bench::list_of(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(linked_list_find(list, bench::text_matches, payloads.probe()));
    count_elements(state, payloads.size());
}

// A caller's walk over every payload with an iterator.
void walk(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    linked_list *list = bench::list_of(payloads.size());
    for (auto _ : state) {
        std::uintptr_t seen = 0;
        list_iterator *iter = linked_list_begin(list);
        while (linked_list_has_next(iter))
            seen ^= reinterpret_cast<std::uintptr_t>(linked_list_next(iter));
        linked_list_end(iter);
        benchmark::DoNotOptimize(seen);
    }
    count_elements(state, payloads.size());
}

// Made when the program starts, kept until it ends.
const auto lists = bench::for_every_length(filled_list);

} // namespace

linked_list *bench::list_of(std::size_t n)
{
    return lists.at(n);
}

BENCHMARK(build)->Name("build/list_" LIST_FORM)->Apply(bench::list_lengths);
BENCHMARK(size)->Name("size/list_" LIST_FORM)->Apply(bench::list_lengths);
BENCHMARK(last)->Name("last/list_" LIST_FORM)->Apply(bench::list_lengths);
BENCHMARK(find)->Name("find/list_" LIST_FORM)->Apply(bench::list_lengths);
BENCHMARK(walk)->Name("walk/list_" LIST_FORM)->Apply(bench::list_lengths);
