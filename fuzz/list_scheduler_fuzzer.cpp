// Fuzz target for the list and the scheduler. The input is read as a sequence of operations on
// a few lists, iterators and schedulers; every result is checked against a plain model (a vector
// of payloads per list, a vector of events per scheduler), and so is every line the scheduler
// library writes to standard output. A mismatch aborts with a message; the sanitizers report invalid
// accesses, leaks and undefined behaviour.
//
// Input format: one byte names the operation, the bytes after it are its arguments. The letters
// of the table `Session::kOperations` name the operations, so seeds can be written by hand
// ("C0 A01 S0" creates list 0, adds payload 1 to it and checks its size); any other byte picks an
// operation by its value modulo the number of operations. Spaces and newlines are skipped. An
// argument is read as a digit: (byte - '0') modulo the number of choices, so '0'..'3' name lists
// and iterators, '0' and '1' schedulers, '0'..'7' distinct payloads and '8' or 'n' the null
// payload. Missing bytes read as '0'. docs/fuzzing.md lists the operations and their arguments.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "Mail.h"
#include "Scheduler.h"
#include "StdoutCapture.h"
#include "console_texts.h"
#include "linked_list.h"

namespace
{

constexpr std::size_t kLists = 4;
constexpr std::size_t kIterators = 4;
constexpr std::size_t kSchedulers = 2;
constexpr std::size_t kMaxElements = 64; // adding is linear in the length: keeps a run fast
constexpr std::size_t kMaxFound = 256;   // the most that queries may gather into one list
constexpr std::size_t kPayloads = 9;     // eight distinct ones and null
constexpr std::size_t kSlotValues = 16;  // the thirteen slots and three values past them

int payload_objects[kPayloads - 1];

// A tick count past 32 bits where clock_t has them (else a plain one): a reading that an int
// cannot hold, and that an int would take for 42.
template <typename Ticks> constexpr Ticks past_32_bits()
{
    if constexpr (std::numeric_limits<Ticks>::digits > 32)
        return (Ticks{1} << 32) + 42;
    else
        return 43;
}

// The tick count just past INT_MAX where clock_t holds it: an int prints it as a negative number.
template <typename Ticks> constexpr Ticks past_int_max()
{
    if constexpr (std::numeric_limits<Ticks>::digits > std::numeric_limits<int>::digits)
        return Ticks{INT_MAX} + 1;
    else
        return 44;
}

// The tick counts events are made with and queried for: few, so that queries match, with the
// extremes of the type and counts that do not fit an int. 42 is there twice to match more often.
const clock_t kTicks[] = {0,
                          1,
                          42,
                          1000,
                          static_cast<clock_t>(-1),
                          std::numeric_limits<clock_t>::max(),
                          std::numeric_limits<clock_t>::min(),
                          42,
                          past_32_bits<clock_t>(),
                          past_int_max<clock_t>()};
constexpr std::size_t kTickCount = sizeof kTicks / sizeof kTicks[0];

// What the match function answers for a match: any non-zero value means one. INT_MIN comes
// first, so a missing argument reads as a value other than 1.
const int kMatchResults[] = {INT_MIN, -1, 2, 1, INT_MAX, 256, -2, 0x10000};
constexpr std::size_t kMatchResultCount = sizeof kMatchResults / sizeof kMatchResults[0];

// Mail addresses and messages, with conversion specifications that must come out as they are.
const char *const kAddresses[] = {"a", "pat@example.com", "100%@example.com", ""};
const std::string kMessages[] = {"hi", "%s %d %n %%", "", console_texts::notice("1", console_texts::slot(0))};
constexpr std::size_t kAddressCount = sizeof kAddresses / sizeof kAddresses[0];
constexpr std::size_t kMessageCount = sizeof kMessages / sizeof kMessages[0];

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "model mismatch: %s\n", what);
    std::abort();
}

void expect(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

void expect_text(const std::string &written, const std::string &expected, const char *what)
{
    if (written == expected)
        return;
    std::fprintf(stderr, "written:  \"%s\"\nexpected: \"%s\"\n", written.c_str(), expected.c_str());
    fail(what);
}

std::string decimal(clock_t ticks)
{
    char text[32];
    if constexpr (std::is_signed<clock_t>::value)
        std::snprintf(text, sizeof text, "%jd", static_cast<std::intmax_t>(ticks));
    else
        std::snprintf(text, sizeof text, "%ju", static_cast<std::uintmax_t>(ticks));
    return text;
}

// Standard output goes to a temporary file, from which each check takes what the library wrote.
// The stream is fully buffered (LLVMFuzzerInitialize), so text that the library does not flush
// stays in the buffer.
StdoutCapture output;

class Input
{
  public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool done()
    {
        while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\n'))
            pos_++;
        return pos_ >= size_;
    }

    std::uint8_t next_byte()
    {
        if (done())
            return '0';
        return data_[pos_++];
    }

    std::size_t choice(std::size_t count)
    {
        return static_cast<std::uint8_t>(next_byte() - '0') % count;
    }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// What the callbacks saw, in call order, and what the match function answers for a match.
std::vector<void *> released;
std::vector<const void *> compared;
int match_result = 1;

void record_release(void *payload)
{
    released.push_back(payload);
}

int same_pointer(const void *element, const void *probe)
{
    compared.push_back(element);
    return element == probe ? match_result : 0;
}

struct ListSlot {
    linked_list *list = nullptr;
    std::vector<void *> model;
};

struct IteratorSlot {
    list_iterator *iter = nullptr;
    std::size_t list = 0;
    bool list_alive = false;  // once its list is destroyed, an iterator may only be ended
    std::size_t position = 0; // elements returned so far
};

struct ScheduledEvent {
    Event *event;
    clock_t ticks;
    DayTime slot;
};

struct SchedulerSlot {
    Scheduler *scheduler = nullptr;
    std::vector<ScheduledEvent> model;
};

class Session
{
  public:
    void run(Input &in)
    {
        while (!in.done()) {
            const Operation &operation = kOperations[operation_index(in.next_byte())];
            std::size_t arguments[kMaxArguments] = {};
            for (std::size_t i = 0; i < kMaxArguments && operation.choices[i] != 0; i++)
                arguments[i] = in.choice(operation.choices[i]);
            operation.run(*this, arguments);
        }
        for (std::size_t i = 0; i < kIterators; i++)
            end(i);
        for (std::size_t i = 0; i < kLists; i++)
            destroy(i, true);
        for (std::size_t i = 0; i < kSchedulers; i++)
            delete_scheduler(i);
    }

    // Every letter names one operation only.
    static bool letters_are_distinct()
    {
        for (std::size_t i = 0; i < kOperationCount; i++)
            if (operation_index(static_cast<std::uint8_t>(kOperations[i].letter)) != i)
                return false;
        return true;
    }

  private:
    // One operation of the input: its letter, the number of choices of each of its arguments (in
    // the order docs/fuzzing.md lists them; 0 ends the list) and what runs it with the choices the
    // input made. All arguments are read before the operation runs, in their order.
    static constexpr std::size_t kMaxArguments = 3;
    struct Operation {
        char letter;
        std::size_t choices[kMaxArguments];
        void (*run)(Session &, const std::size_t *arguments);
    };
    static const Operation kOperations[];
    static const std::size_t kOperationCount;

    // The operation that a byte of the input names: the one with that letter, else the byte's
    // value modulo the number of operations.
    static std::size_t operation_index(std::uint8_t byte)
    {
        for (std::size_t i = 0; i < kOperationCount; i++)
            if (static_cast<std::uint8_t>(kOperations[i].letter) == byte)
                return i;
        return byte % kOperationCount;
    }

    static void *payload(std::size_t index)
    {
        return index + 1 < kPayloads ? &payload_objects[index] : nullptr;
    }

    void create_list(std::size_t i)
    {
        if (lists_[i].list != nullptr)
            return;
        lists_[i].list = linked_list_create();
        lists_[i].model.clear();
    }

    void add(std::size_t i, std::size_t p)
    {
        ListSlot &slot = lists_[i];
        if (slot.list == nullptr || slot.model.size() >= kMaxElements)
            return;
        linked_list_add(slot.list, payload(p));
        slot.model.push_back(payload(p));
    }

    void check_size(std::size_t i)
    {
        if (lists_[i].list != nullptr)
            expect(linked_list_size(lists_[i].list) == lists_[i].model.size(), "size");
    }

    void check_last(std::size_t i)
    {
        const ListSlot &slot = lists_[i];
        if (slot.list == nullptr)
            return;
        void *expected = slot.model.empty() ? nullptr : slot.model.back();
        expect(list_node_data(linked_list_last(slot.list)) == expected, "payload of the last node");
    }

    void find(std::size_t i, std::size_t p, int result_for_a_match)
    {
        const ListSlot &slot = lists_[i];
        if (slot.list == nullptr)
            return;
        compared.clear();
        match_result = result_for_a_match;
        void *found = linked_list_find(slot.list, same_pointer, payload(p));

        std::vector<const void *> expected_calls;
        bool matched = false;
        for (void *element : slot.model) {
            expected_calls.push_back(element);
            if (element == payload(p)) {
                matched = true;
                break;
            }
        }
        expect(compared == expected_calls, "find: the match function's calls");
        expect(found == (matched ? payload(p) : nullptr), "find: result");
    }

    void begin(std::size_t it, std::size_t i)
    {
        IteratorSlot &slot = iterators_[it];
        if (slot.iter != nullptr || lists_[i].list == nullptr)
            return;
        slot.iter = linked_list_begin(lists_[i].list);
        slot.list = i;
        slot.list_alive = true;
        slot.position = 0;
    }

    IteratorSlot *live_iterator(std::size_t it)
    {
        IteratorSlot &slot = iterators_[it];
        return slot.iter != nullptr && slot.list_alive ? &slot : nullptr;
    }

    void has_next(std::size_t it)
    {
        if (IteratorSlot *slot = live_iterator(it)) {
            int expected = slot->position < lists_[slot->list].model.size() ? 1 : 0;
            expect(linked_list_has_next(slot->iter) == expected, "has_next");
        }
    }

    void next(std::size_t it)
    {
        IteratorSlot *slot = live_iterator(it);
        if (slot == nullptr)
            return;
        const std::vector<void *> &model = lists_[slot->list].model;
        if (slot->position < model.size()) {
            expect(linked_list_next(slot->iter) == model[slot->position], "next");
            slot->position++;
        } else {
            // Past the end the iterator answers null and stays where it is.
            expect(linked_list_next(slot->iter) == nullptr, "next past the end");
            expect(linked_list_has_next(slot->iter) == 0, "has_next after next past the end");
        }
    }

    void end(std::size_t it)
    {
        linked_list_end(iterators_[it].iter); // null for a free slot, which must do nothing
        iterators_[it] = IteratorSlot{};
    }

    void destroy(std::size_t i, bool with_release)
    {
        ListSlot &slot = lists_[i];
        released.clear();
        // A free slot destroys a null list, which must do nothing.
        if (with_release)
            linked_list_release_destroy(slot.list, record_release);
        else
            linked_list_destroy(slot.list);

        std::vector<void *> expected;
        if (with_release && slot.list != nullptr) {
            expected.push_back(nullptr); // the head comes first
            expected.insert(expected.end(), slot.model.begin(), slot.model.end());
        }
        expect(released == expected, "release_destroy: the release function's calls");

        if (slot.list != nullptr) {
            for (IteratorSlot &iter : iterators_)
                if (iter.iter != nullptr && iter.list == i)
                    iter.list_alive = false;
        }
        slot = ListSlot{};
    }

    void create_scheduler(std::size_t s)
    {
        if (schedulers_[s].scheduler != nullptr)
            return;
        schedulers_[s].scheduler = Scheduler_create();
        schedulers_[s].model.clear();
    }

    void add_event(std::size_t s, clock_t ticks, std::size_t slot_value)
    {
        SchedulerSlot &slot = schedulers_[s];
        if (slot.scheduler == nullptr || slot.model.size() >= kMaxElements)
            return;
        Date date;
        date.date_time = ticks;
        // Values 13 to 15 are not slots; the enumeration can hold them, and they print as a bad slot.
        DayTime day_time = static_cast<DayTime>(slot_value);
        Event *event = event_create(date, day_time);
        Scheduler_add_event(slot.scheduler, event);
        slot.model.push_back({event, ticks, day_time});
        // The mail line flushes: both lines are in the file without a flush of ours.
        expect_text(output.written(),
                    console_texts::event_added(decimal(ticks), console_texts::slot(static_cast<long long>(slot_value))),
                    "add event: the announcement and the mail line");
    }

    static void announce(clock_t ticks, std::size_t slot_value)
    {
        Date date;
        date.date_time = ticks;
        Event *event = event_create(date, static_cast<DayTime>(slot_value));
        event_added(event);
        event_remove(event);
        expect_text(output.written(), "", "the announcement is flushed");
        expect_text(output.all(), console_texts::announcement(decimal(ticks)), "the announcement");
    }

    static void mail(const char *address, const std::string &message)
    {
        send_mail(address, message.c_str());
        expect_text(output.written(), console_texts::mail_line(address, message), "the mail line");
    }

    void query(std::size_t s, clock_t ticks, std::size_t i)
    {
        SchedulerSlot &slot = schedulers_[s];
        ListSlot &found = lists_[i];
        if (slot.scheduler == nullptr || found.list == nullptr)
            return;
        std::vector<void *> matches;
        for (const ScheduledEvent &scheduled : slot.model)
            if (scheduled.ticks == ticks)
                matches.push_back(scheduled.event);
        if (found.model.size() + matches.size() > kMaxFound)
            return;
        Date date;
        date.date_time = ticks;
        Scheduler_all_events_on(slot.scheduler, date, found.list);
        // Results accumulate after what the list already holds.
        found.model.insert(found.model.end(), matches.begin(), matches.end());
        expect_text(output.all(), "", "a query writes nothing");
    }

    void delete_scheduler(std::size_t s)
    {
        Scheduler_delete(schedulers_[s].scheduler); // null for a free slot, which must do nothing
        schedulers_[s] = SchedulerSlot{};
    }

    void check_events(std::size_t s)
    {
        const SchedulerSlot &slot = schedulers_[s];
        if (slot.scheduler == nullptr)
            return;
        list_iterator *iter = linked_list_begin(slot.scheduler->event_list);
        for (const ScheduledEvent &scheduled : slot.model) {
            expect(linked_list_has_next(iter) == 1, "scheduler: an event is missing");
            const Event *event = static_cast<const Event *>(linked_list_next(iter));
            expect(event == scheduled.event, "scheduler: events out of order");
            expect(event->date.date_time == scheduled.ticks && event->slot == scheduled.slot,
                   "scheduler: an event changed");
        }
        expect(linked_list_has_next(iter) == 0, "scheduler: an event too many");
        linked_list_end(iter);
    }

    ListSlot lists_[kLists];
    IteratorSlot iterators_[kIterators];
    SchedulerSlot schedulers_[kSchedulers];
};

// docs/fuzzing.md lists the letters with their arguments.
const Session::Operation Session::kOperations[] = {
    {'C', {kLists}, [](Session &s, const std::size_t *a) { s.create_list(a[0]); }},
    {'A', {kLists, kPayloads}, [](Session &s, const std::size_t *a) { s.add(a[0], a[1]); }},
    {'S', {kLists}, [](Session &s, const std::size_t *a) { s.check_size(a[0]); }},
    {'L', {kLists}, [](Session &s, const std::size_t *a) { s.check_last(a[0]); }},
    {'F',
     {kLists, kPayloads, kMatchResultCount},
     [](Session &s, const std::size_t *a) { s.find(a[0], a[1], kMatchResults[a[2]]); }},
    {'B', {kIterators, kLists}, [](Session &s, const std::size_t *a) { s.begin(a[0], a[1]); }},
    {'H', {kIterators}, [](Session &s, const std::size_t *a) { s.has_next(a[0]); }},
    {'N', {kIterators}, [](Session &s, const std::size_t *a) { s.next(a[0]); }},
    {'E', {kIterators}, [](Session &s, const std::size_t *a) { s.end(a[0]); }},
    {'D', {kLists}, [](Session &s, const std::size_t *a) { s.destroy(a[0], false); }},
    {'R', {kLists}, [](Session &s, const std::size_t *a) { s.destroy(a[0], true); }},
    {'c', {kSchedulers}, [](Session &s, const std::size_t *a) { s.create_scheduler(a[0]); }},
    {'a',
     {kSchedulers, kTickCount, kSlotValues},
     [](Session &s, const std::size_t *a) { s.add_event(a[0], kTicks[a[1]], a[2]); }},
    {'q',
     {kSchedulers, kTickCount, kLists},
     [](Session &s, const std::size_t *a) { s.query(a[0], kTicks[a[1]], a[2]); }},
    {'d', {kSchedulers}, [](Session &s, const std::size_t *a) { s.delete_scheduler(a[0]); }},
    {'w', {kSchedulers}, [](Session &s, const std::size_t *a) { s.check_events(a[0]); }},
    {'e', {kTickCount, kSlotValues}, [](Session &, const std::size_t *a) { announce(kTicks[a[0]], a[1]); }},
    {'m',
     {kAddressCount, kMessageCount},
     [](Session &, const std::size_t *a) { mail(kAddresses[a[0]], kMessages[a[1]]); }},
};
const std::size_t Session::kOperationCount = sizeof Session::kOperations / sizeof Session::kOperations[0];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The scheduler announces and mails every event on standard output, which the checks read
    // back; libFuzzer reports on standard error.
    expect(Session::letters_are_distinct(), "two operations share a letter");
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    output.start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    output.all(); // nothing is left over from the input before
    Input in(data, size);
    Session session;
    session.run(in);
    return 0;
}
