// Makes one allocation of one library function fail, chosen by the argument, and shows what
// happens then: the library must stop the program with abort() after one line on standard error
// naming the record's byte count and the unit and line that asked, and write nothing more to
// standard output. out_of_memory_check.cmake runs it on each case that
// `--list` prints.
#include "CppUTest/TestHarness_c.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "Scheduler.h"

namespace
{
Date at(clock_t ticks)
{
    Date date;
    date.date_time = ticks;
    return date;
}

// The list's records as the library lays them out (its header keeps them opaque): the byte count
// of each record's acquire.
struct ListRecord {
    void *head;
};
struct NodeRecord {
    void *data;
    void *next;
};
struct IteratorRecord {
    void *list;
    void *current;
};

// What is made before the allocations are counted, and kept to the end of the case.
struct Made {
    linked_list *list = nullptr;
    Scheduler *scheduler = nullptr;
    Event *event = nullptr;
};

struct Case {
    const char *name;
    const char *record; // the record the failing allocation is for: acquire(sizeof(<record>))
    size_t bytes;       // the record's size
    int allocation;     // which allocation of the call fails, counting from 1
    void (*prepare)(Made &);
    void (*call)(Made &);
};

void nothing(Made &) {}

void a_list(Made &made)
{
    made.list = linked_list_create();
}

void an_event(Made &made)
{
    made.event = event_create(at(42), Time2PM);
}

void a_scheduler_with_an_event(Made &made)
{
    made.list = linked_list_create();
    made.scheduler = Scheduler_create();
    Scheduler_add_event(made.scheduler, event_create(at(42), Time2PM));
}

void a_scheduler_and_an_event(Made &made)
{
    made.scheduler = Scheduler_create();
    an_event(made);
}

int never_matches(const void *, const void *)
{
    return 0;
}

const Case cases[] = {
    {"linked_list_create.record", "linked_list", sizeof(ListRecord), 1, nothing,
     [](Made &made) { made.list = linked_list_create(); }},
    {"linked_list_create.sentinel", "list_node", sizeof(NodeRecord), 2, nothing,
     [](Made &made) { made.list = linked_list_create(); }},
    {"linked_list_add.node", "list_node", sizeof(NodeRecord), 1, a_list,
     [](Made &made) { linked_list_add(made.list, nullptr); }},
    {"linked_list_begin.iterator", "list_iterator", sizeof(IteratorRecord), 1, a_list,
     [](Made &made) { linked_list_end(linked_list_begin(made.list)); }},
    {"linked_list_find.iterator", "list_iterator", sizeof(IteratorRecord), 1, a_list,
     [](Made &made) { linked_list_find(made.list, never_matches, nullptr); }},
    {"Date_create.date", "Date", sizeof(Date), 1, nothing, [](Made &) { Date_release(Date_create()); }},
    {"event_create.event", "Event", sizeof(Event), 1, nothing, an_event},
    {"Scheduler_create.record", "Scheduler", sizeof(Scheduler), 1, nothing,
     [](Made &made) { made.scheduler = Scheduler_create(); }},
    {"Scheduler_create.list", "linked_list", sizeof(ListRecord), 2, nothing,
     [](Made &made) { made.scheduler = Scheduler_create(); }},
    {"Scheduler_create.list_sentinel", "list_node", sizeof(NodeRecord), 3, nothing,
     [](Made &made) { made.scheduler = Scheduler_create(); }},
    {"Scheduler_add_event.node", "list_node", sizeof(NodeRecord), 1, a_scheduler_and_an_event,
     [](Made &made) { Scheduler_add_event(made.scheduler, made.event); }},
    {"Scheduler_all_events_on.iterator", "list_iterator", sizeof(IteratorRecord), 1, a_scheduler_with_an_event,
     [](Made &made) { Scheduler_all_events_on(made.scheduler, at(42), made.list); }},
    {"Scheduler_all_events_on.result_node", "list_node", sizeof(NodeRecord), 2, a_scheduler_with_an_event,
     [](Made &made) { Scheduler_all_events_on(made.scheduler, at(42), made.list); }},
};
#ifdef PROBE_WRITES_COVERAGE
extern "C" void __gcov_dump(void);
#ifdef __LLVM_INSTR_PROFILE_GENERATE // clang's source-based coverage (the coverage-clang preset)
extern "C" int __llvm_profile_write_file(void);
#endif

// The coverage runtime writes its data at a normal exit only, and abort() is not one: so that the
// lines that lead to the stop count as covered, the data is written first, then the abort goes on.
extern "C" void write_coverage_then_abort(int)
{
    __gcov_dump();
#ifdef __LLVM_INSTR_PROFILE_GENERATE
    __llvm_profile_write_file();
#endif
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}
#endif
} // namespace

int main(int argc, char **argv)
{
#ifdef PROBE_WRITES_COVERAGE
    std::signal(SIGABRT, write_coverage_then_abort);
#endif
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Case &c : cases)
            std::printf("%s %s %lu\n", c.name, c.record, static_cast<unsigned long>(c.bytes));
        return 0;
    }
    // With --without-failure, the case runs with every allocation granted: what the call writes
    // then is all it may write, and when its allocation fails only what comes before it.
    const bool fail = !(argc == 3 && std::strcmp(argv[1], "--without-failure") == 0);
    const char *name = argv[argc - 1];
    // Unbuffered: what is written before the failing allocation is out at once on every
    // platform, and nothing written after it can stay in a buffer that abort() drops.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    for (const Case &c : cases) {
        if ((argc != 2 && fail) || std::strcmp(name, c.name) != 0)
            continue;
        Made made;
        c.prepare(made);
        std::printf("\nallocation %d of %s %s\n", c.allocation, c.name, fail ? "fails" : "is granted");
        if (fail)
            cpputest_malloc_set_out_of_memory_countdown(c.allocation);
        c.call(made);
        if (!fail)
            return 0;
        cpputest_malloc_set_not_out_of_memory();
        std::printf("%s returned\n", c.name);
        return 1;
    }
    std::fprintf(stderr, "usage: %s --list | [--without-failure] <case>\n", argv[0]);
    return 2;
}
