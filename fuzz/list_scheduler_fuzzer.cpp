// Fuzz target for the list and the scheduler. The input is read as a sequence of operations on
// a few lists, iterators and schedulers; every result is checked against a plain model (a vector
// of payloads per list, a vector of events per scheduler). A mismatch aborts with a message; the
// sanitizers report invalid accesses, leaks and undefined behaviour.
//
// Input format: one byte names the operation, the bytes after it are its arguments. The letters
// in `kOperations` name the operations, so seeds can be written by hand ("C0 A01 S0" creates
// list 0, adds payload 1 to it and checks its size); any other byte picks an operation by its
// value modulo the number of operations. Spaces and newlines are skipped. An argument is read
// as a digit: (byte - '0') modulo the number of choices, so '0'..'3' name lists and iterators,
// '0' and '1' schedulers, '0'..'7' distinct payloads and '8' or 'n' the null payload. Missing
// bytes read as '0'. docs/fuzzing.md lists the operations and their arguments.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "Scheduler.h"
#include "linked_list.h"

namespace
{

constexpr char kOperations[] = "CASLFBHNEDRcaqdw";
constexpr std::size_t kOperationCount = sizeof kOperations - 1;
constexpr std::size_t kLists = 4;
constexpr std::size_t kIterators = 4;
constexpr std::size_t kSchedulers = 2;
constexpr std::size_t kMaxElements = 64; // adding is linear in the length: keeps a run fast
constexpr std::size_t kMaxFound = 256;   // the most that queries may gather into one list
constexpr std::size_t kPayloads = 9;     // eight distinct ones and null

int payload_objects[kPayloads - 1];

// The tick counts events are made with and queried for: few, so that queries match, with the
// extremes of the type (the notice prints them in full). 42 is there twice to match more often.
const clock_t kTicks[] = {0, 1, 42, 1000, -1, std::numeric_limits<clock_t>::max(), std::numeric_limits<clock_t>::min(),
                          42};
constexpr std::size_t kTickCount = sizeof kTicks / sizeof kTicks[0];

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

    std::size_t operation()
    {
        std::uint8_t byte = next_byte();
        const char *letter = static_cast<const char *>(std::memchr(kOperations, byte, kOperationCount));
        return letter != nullptr ? static_cast<std::size_t>(letter - kOperations) : byte % kOperationCount;
    }

    std::size_t choice(std::size_t count)
    {
        return static_cast<std::uint8_t>(next_byte() - '0') % count;
    }

  private:
    std::uint8_t next_byte()
    {
        if (done())
            return '0';
        return data_[pos_++];
    }

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// What the callbacks saw, in call order.
std::vector<void *> released;
std::vector<const void *> compared;

void record_release(void *payload)
{
    released.push_back(payload);
}

int same_pointer(const void *element, const void *probe)
{
    compared.push_back(element);
    return element == probe;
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
            // A call reads at most one argument itself, the others are read into locals first:
            // the order in which a call's arguments are evaluated is unspecified, and the
            // meaning of an input must not depend on it.
            switch (in.operation()) {
            case 0: create_list(in.choice(kLists)); break;
            case 1: {
                std::size_t list = in.choice(kLists);
                add(list, in.choice(kPayloads));
                break;
            }
            case 2: check_size(in.choice(kLists)); break;
            case 3: check_last(in.choice(kLists)); break;
            case 4: {
                std::size_t list = in.choice(kLists);
                find(list, in.choice(kPayloads));
                break;
            }
            case 5: {
                std::size_t iter = in.choice(kIterators);
                begin(iter, in.choice(kLists));
                break;
            }
            case 6: has_next(in.choice(kIterators)); break;
            case 7: next(in.choice(kIterators)); break;
            case 8: end(in.choice(kIterators)); break;
            case 9: destroy(in.choice(kLists), false); break;
            case 10: destroy(in.choice(kLists), true); break;
            case 11: create_scheduler(in.choice(kSchedulers)); break;
            case 12: {
                std::size_t scheduler = in.choice(kSchedulers);
                clock_t ticks = kTicks[in.choice(kTickCount)];
                add_event(scheduler, ticks, in.choice(16));
                break;
            }
            case 13: {
                std::size_t scheduler = in.choice(kSchedulers);
                clock_t ticks = kTicks[in.choice(kTickCount)];
                query(scheduler, ticks, in.choice(kLists));
                break;
            }
            case 14: delete_scheduler(in.choice(kSchedulers)); break;
            case 15: check_events(in.choice(kSchedulers)); break;
            }
        }
        for (std::size_t i = 0; i < kIterators; i++)
            end(i);
        for (std::size_t i = 0; i < kLists; i++)
            destroy(i, true);
        for (std::size_t i = 0; i < kSchedulers; i++)
            delete_scheduler(i);
    }

  private:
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

    void find(std::size_t i, std::size_t p)
    {
        const ListSlot &slot = lists_[i];
        if (slot.list == nullptr)
            return;
        compared.clear();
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The scheduler announces and mails every event on standard output; libFuzzer reports on
    // standard error, so the announcements are dropped.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("/dev/null");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    Session session;
    session.run(in);
    return 0;
}
