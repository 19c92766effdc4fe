// The list's peers, measured on the same payloads and operations as the list:
//  - GLib's GSList, which also keeps no length and no tail, so append, length and last walk;
//  - std::forward_list, used as its users would: appends after a tail iterator they keep;
//  - the floor: plain loops over the list's own nodes (raw_chase.h).
#include "bench_support.h"
#include "linked_list.h"
#include "raw_chase.h"

#include <glib.h>

#include <algorithm>
#include <forward_list>
#include <iterator>
#include <map>

namespace
{

using bench::count_elements;
using bench::length_of;
using bench::Payloads;

// ---- GSList ----------------------------------------------------------------------------

// GLib's match function: 0 when the element holds the probe's text.
gint gslist_text_compare(gconstpointer element, gconstpointer probe)
{
    return std::strcmp(static_cast<const char *>(element), static_cast<const char *>(probe));
}

GSList *filled_gslist(Payloads &payloads)
{
    GSList *list = nullptr;
    for (std::size_t i = 0; i < payloads.size(); i++)
        list = g_slist_append(list, payloads[i]);
    return list;
}

// Made when the program starts, as the list's, and kept until it ends.
const auto gslists = bench::for_every_length(filled_gslist);

void gslist_build(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    for (auto _ : state) {
        GSList *list = filled_gslist(payloads);
        benchmark::DoNotOptimize(list);
        g_slist_free(list);
    }
    count_elements(state, payloads.size());
}

void gslist_size(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    GSList *list = gslists.at(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(g_slist_length(list));
    count_elements(state, payloads.size());
}

void gslist_last(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    GSList *list = gslists.at(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(g_slist_last(list));
    count_elements(state, payloads.size());
}

void gslist_find(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    GSList *list = gslists.at(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(g_slist_find_custom(list, payloads.probe(), gslist_text_compare));
    count_elements(state, payloads.size());
}

void gslist_walk(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    GSList *list = gslists.at(payloads.size());
    for (auto _ : state) {
        std::uintptr_t seen = 0;
        for (const GSList *node = list; node != nullptr; node = node->next)
            seen ^= reinterpret_cast<std::uintptr_t>(node->data);
        benchmark::DoNotOptimize(seen);
    }
    count_elements(state, payloads.size());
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
const auto forward_lists = bench::for_every_length(filled_forward_list);

void forward_list_build(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    for (auto _ : state) {
        ForwardList list = filled_forward_list(payloads);
        benchmark::DoNotOptimize(list);
    }
    count_elements(state, payloads.size());
}

void forward_list_size(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    const ForwardList &list = forward_lists.at(payloads.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::distance(list.begin(), list.end()));
    count_elements(state, payloads.size());
}

// forward_list has no last(): a user without a kept tail steps to the final element.
void forward_list_last(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    const ForwardList &list = forward_lists.at(payloads.size());
    for (auto _ : state) {
        auto last = list.before_begin();
        for (auto it = list.begin(); it != list.end(); ++it)
            last = it;
        benchmark::DoNotOptimize(last);
    }
    count_elements(state, payloads.size());
}

void forward_list_find(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    const ForwardList &list = forward_lists.at(payloads.size());
    const char *probe = payloads.probe();
    for (auto _ : state) {
        auto found = std::find_if(list.begin(), list.end(),
                                  [probe](const void *element) { return bench::text_matches(element, probe) != 0; });
        benchmark::DoNotOptimize(found);
    }
    count_elements(state, payloads.size());
}

void forward_list_walk(benchmark::State &state)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    const ForwardList &list = forward_lists.at(payloads.size());
    for (auto _ : state) {
        std::uintptr_t seen = 0;
        for (const void *payload : list)
            seen ^= reinterpret_cast<std::uintptr_t>(payload);
        benchmark::DoNotOptimize(seen);
    }
    count_elements(state, payloads.size());
}

// ---- the floor: raw loops over the list's own nodes -------------------------------------

// Runs `chase` on the nodes of the very list that the list's own benchmarks walk.
template <typename Chase> void on_list_nodes(benchmark::State &state, Chase chase)
{
    Payloads &payloads = bench::payloads_for(length_of(state));
    const linked_list *list = bench::list_of(payloads.size());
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
        return raw_chase_find(list, bench::text_matches, probe);
    });
}

void raw_walk(benchmark::State &state)
{
    on_list_nodes(state, [](const linked_list *list, const char *) { return raw_chase_walk(list); });
}

} // namespace

BENCHMARK(gslist_build)->Name("build/gslist")->Apply(bench::list_lengths);
BENCHMARK(gslist_size)->Name("size/gslist")->Apply(bench::list_lengths);
BENCHMARK(gslist_last)->Name("last/gslist")->Apply(bench::list_lengths);
BENCHMARK(gslist_find)->Name("find/gslist")->Apply(bench::list_lengths);
BENCHMARK(gslist_walk)->Name("walk/gslist")->Apply(bench::list_lengths);

BENCHMARK(forward_list_build)->Name("build/forward_list")->Apply(bench::list_lengths);
BENCHMARK(forward_list_size)->Name("size/forward_list")->Apply(bench::list_lengths);
BENCHMARK(forward_list_last)->Name("last/forward_list")->Apply(bench::list_lengths);
BENCHMARK(forward_list_find)->Name("find/forward_list")->Apply(bench::list_lengths);
BENCHMARK(forward_list_walk)->Name("walk/forward_list")->Apply(bench::list_lengths);

BENCHMARK(raw_size)->Name("size/raw_chase")->Apply(bench::list_lengths);
BENCHMARK(raw_last)->Name("last/raw_chase")->Apply(bench::list_lengths);
BENCHMARK(raw_find)->Name("find/raw_chase")->Apply(bench::list_lengths);
BENCHMARK(raw_walk)->Name("walk/raw_chase")->Apply(bench::list_lengths);
