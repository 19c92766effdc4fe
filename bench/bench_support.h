// What every benchmark of the list and its peers shares: the list lengths, the payloads,
// the match function and the per-element counter.
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "linked_list.h"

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

// make(payloads_for(n)) for every length, keyed by length. The lists that size, last, find and
// walk run on are made this way when the program starts, before any benchmark has churned the
// heap, so their nodes lie in memory as a freshly built list's do, whichever benchmark runs first.
template <typename Make> auto for_every_length(Make make)
{
    std::map<std::size_t, decltype(make(payloads_for(0)))> made;
    for (std::size_t n : lengths)
        made.emplace(n, make(payloads_for(n)));
    return made;
}

// The list of payloads_for(n) that the list's benchmarks and the raw chase run on.
linked_list *list_of(std::size_t n);

// The list's match function: non-zero when the element holds the probe's text.
inline int text_matches(const void *element, const void *probe)
{
    return std::strcmp(static_cast<const char *>(element), static_cast<const char *>(probe)) == 0;
}

inline std::size_t length_of(const benchmark::State &state)
{
    return static_cast<std::size_t>(state.range(0));
}

// Reports the time per element visited (or appended), so that lists of different
// lengths compare; shown as "per_element", in seconds in the JSON output.
inline void count_elements(benchmark::State &state, std::size_t per_iteration)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * per_iteration));
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(per_iteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace bench

#endif // BENCH_SUPPORT_H
