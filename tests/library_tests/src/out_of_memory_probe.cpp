// Makes one allocation of one library function fail, chosen by the argument, and shows what
// happens then: the library must stop the program with abort() after one line on standard error
// naming the record's byte count and the unit and line that asked, with all that the call wrote
// before the allocation on standard output, and nothing that it would write after it.
// out_of_memory_check.cmake runs it on each case that `--list` prints, with what the call must
// write before the failure in hexadecimal (nothing when it writes nothing).
#include "CppUTest/TestHarness_c.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include "Scheduler.h"
#include "console_texts.h"
#include "slot_values.h"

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
    // All that the call writes to standard output before that allocation (it must reach the
    // output, through a pipe too): everything the call writes after it is lost with the stop.
    std::string (*written_before)();
};

void nothing(Made &) {}

std::string no_text()
{
    return "";
}

std::string announcement_of_42()
{
    return console_texts::announcement("42");
}

void a_list(Made &made)
{
    made.list = linked_list_create();
}

// A list of three elements: null and a payload stored twice.
void a_filled_list(Made &made)
{
    static int payload;
    a_list(made);
    linked_list_add(made.list, nullptr);
    linked_list_add(made.list, &payload);
    linked_list_add(made.list, &payload);
}

void an_event(Made &made)
{
    made.event = event_create(at(42), Time2PM);
}

void a_scheduler_and_an_event(Made &made)
{
    made.scheduler = Scheduler_create();
    an_event(made);
}

// A scheduler holding events at 42 and 7 (a good slot and a bad one), an empty result list, and
// an event at 42 not yet added.
void a_filled_scheduler(Made &made)
{
    a_scheduler_and_an_event(made);
    made.list = linked_list_create();
    Scheduler_add_event(made.scheduler, event_create(at(42), Time9AM));
    Scheduler_add_event(made.scheduler, event_create_with_slot_value(at(7), 13));
}

// A filled scheduler, and a result list that holds one entry already.
void a_filled_scheduler_and_results(Made &made)
{
    a_filled_scheduler(made);
    linked_list_add(made.list, nullptr);
}

// Says that it was called: what the probe writes before the failed allocation shows that the
// search takes its iterator before it asks about any element.
int never_matches(const void *, const void *)
{
    std::printf("\nthe match function was called");
    return 0;
}

void create_list(Made &made)
{
    made.list = linked_list_create();
}

void add_to_list(Made &made)
{
    linked_list_add(made.list, nullptr);
}

void walk_list(Made &made)
{
    linked_list_end(linked_list_begin(made.list));
}

void search_list(Made &made)
{
    linked_list_find(made.list, never_matches, nullptr);
}

void create_scheduler(Made &made)
{
    made.scheduler = Scheduler_create();
}

void add_the_event(Made &made)
{
    Scheduler_add_event(made.scheduler, made.event);
}

void query_42(Made &made)
{
    Scheduler_all_events_on(made.scheduler, at(42), made.list);
}

// Each library call that allocates, on empty input and on filled input, and each of its
// allocations.
const Case cases[] = {
    {"linked_list_create.record", "linked_list", sizeof(ListRecord), 1, nothing, create_list, no_text},
    {"linked_list_create.sentinel", "list_node", sizeof(NodeRecord), 2, nothing, create_list, no_text},
    {"linked_list_add.node", "list_node", sizeof(NodeRecord), 1, a_list, add_to_list, no_text},
    {"linked_list_add.node.filled", "list_node", sizeof(NodeRecord), 1, a_filled_list, add_to_list, no_text},
    {"linked_list_begin.iterator", "list_iterator", sizeof(IteratorRecord), 1, a_list, walk_list, no_text},
    {"linked_list_begin.iterator.filled", "list_iterator", sizeof(IteratorRecord), 1, a_filled_list, walk_list,
     no_text},
    {"linked_list_find.iterator", "list_iterator", sizeof(IteratorRecord), 1, a_list, search_list, no_text},
    {"linked_list_find.iterator.filled", "list_iterator", sizeof(IteratorRecord), 1, a_filled_list, search_list,
     no_text},
    {"Date_create.date", "Date", sizeof(Date), 1, nothing, [](Made &) { Date_release(Date_create()); }, no_text},
    {"event_create.event", "Event", sizeof(Event), 1, nothing, an_event, no_text},
    {"Scheduler_create.record", "Scheduler", sizeof(Scheduler), 1, nothing, create_scheduler, no_text},
    {"Scheduler_create.list", "linked_list", sizeof(ListRecord), 2, nothing, create_scheduler, no_text},
    {"Scheduler_create.list_sentinel", "list_node", sizeof(NodeRecord), 3, nothing, create_scheduler, no_text},
    // The announcement comes before the event is stored.
    {"Scheduler_add_event.node", "list_node", sizeof(NodeRecord), 1, a_scheduler_and_an_event, add_the_event,
     announcement_of_42},
    {"Scheduler_add_event.node.filled", "list_node", sizeof(NodeRecord), 1, a_filled_scheduler, add_the_event,
     announcement_of_42},
    // A query takes its iterator even when there is nothing to walk.
    {"Scheduler_all_events_on.iterator", "list_iterator", sizeof(IteratorRecord), 1, a_filled_scheduler, query_42,
     no_text},
    {"Scheduler_all_events_on.iterator.empty", "list_iterator", sizeof(IteratorRecord), 1,
     [](Made &made) {
         made.scheduler = Scheduler_create();
         made.list = linked_list_create();
     },
     query_42, no_text},
    {"Scheduler_all_events_on.result_node", "list_node", sizeof(NodeRecord), 2, a_filled_scheduler, query_42, no_text},
    {"Scheduler_all_events_on.result_node.filled", "list_node", sizeof(NodeRecord), 2, a_filled_scheduler_and_results,
     query_42, no_text},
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
#if __has_include(<sys/resource.h>)
    // Every case stops by abort() on purpose: none leaves a core dump (where core dumps are on,
    // each would write one into the build tree, and make the check several times slower).
    const rlimit no_core_dump = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core_dump);
#endif
#ifdef PROBE_WRITES_COVERAGE
    std::signal(SIGABRT, write_coverage_then_abort);
#endif
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Case &c : cases) {
            std::printf("%s %s %lu ", c.name, c.record, static_cast<unsigned long>(c.bytes));
            for (unsigned char byte : c.written_before())
                std::printf("%02x", byte);
            std::printf("\n");
        }
        return 0;
    }
    // With --without-failure, the case runs with every allocation granted: what the call writes
    // then is all it may write, and when its allocation fails only what comes before it.
    const bool fail = !(argc == 3 && std::strcmp(argv[1], "--without-failure") == 0);
    const char *name = argv[argc - 1];
    // Standard output is left as the C library sets it up (fully buffered into a pipe): the stop
    // for want of memory must flush what was written before it.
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
