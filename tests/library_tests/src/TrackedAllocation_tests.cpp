#include "CppUTest/TestHarness.h"
// The detector's class, after the harness that it needs.
#include "CppUTest/MemoryLeakDetector.h"

#include <string>
#include <vector>

#include "ForwardingAllocator.h"
#include "Scheduler.h"
#include "StdoutCapture.h"

namespace
{
size_t tracked_blocks()
{
    return MemoryLeakWarningPlugin::getGlobalDetector()->totalMemoryLeaks(mem_leak_period_checking);
}

// While started, hands every request of the C allocation functions to the allocator it
// replaced, and keeps the leak detector's record of each block allocated: the file, line and
// size that a leak report prints for the block, read from the detector's own fields rather
// than from the report's text, which the framework cuts to a fixed length.
class BlockRecorder : public ForwardingAllocator
{
  public:
    BlockRecorder() = default;
    ~BlockRecorder() override
    {
        stop();
    }

    // The detector asks for its record of each C block here, then fills it in.
    char *allocMemoryLeakNode(size_t size) override
    {
        char *node = ForwardingAllocator::allocMemoryLeakNode(size);
        if (count_ < capacity)
            nodes_[count_] = reinterpret_cast<MemoryLeakDetectorNode *>(node);
        count_++;
        return node;
    }

    // Takes the place of the current allocator of the C allocation functions.
    void start()
    {
        if (original_ == nullptr)
            original_ = getCurrentMallocAllocator();
        setCurrentMallocAllocator(this);
    }
    // Puts the allocator it replaced back.
    void stop()
    {
        if (original_ != nullptr)
            setCurrentMallocAllocator(original_);
        original_ = nullptr;
    }
    // Forgets the blocks recorded so far.
    void clear()
    {
        count_ = 0;
    }
    size_t count() const
    {
        return count_;
    }
    // The detector's record of the i-th block allocated since clear(); valid while it is held.
    const MemoryLeakDetectorNode &block(size_t i) const
    {
        return *nodes_[i];
    }

    static constexpr size_t capacity = 8;

  private:
    MemoryLeakDetectorNode *nodes_[capacity] = {};
    size_t count_ = 0;
};

Date at(clock_t ticks)
{
    Date date;
    date.date_time = ticks;
    return date;
}

// Adds an event without letting its console lines into the test report.
void add_quietly(Scheduler *to, Event *event)
{
    StdoutCapture output;
    output.start();
    Scheduler_add_event(to, event);
    output.stop();
}

// The file name without its folders.
std::string base_name(const char *path)
{
    const std::string text(path);
    const size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

} // namespace

// Every block of both libraries goes through the framework's leak detector: these tests read
// the detector's count of blocks not yet given back, and its record of each block, while blocks
// are held. The recorder is the fixture's, so the allocator is put back even when a check fails.
TEST_GROUP(TrackedAllocation)
{
    BlockRecorder recorder;
};

TEST(TrackedAllocation, list_blocks_are_tracked_until_given_back)
{
    const size_t before = tracked_blocks();
    linked_list *list = linked_list_create();
    UNSIGNED_LONGS_EQUAL(before + 2, tracked_blocks()); // the record and the sentinel
    linked_list_add(list, nullptr);
    UNSIGNED_LONGS_EQUAL(before + 3, tracked_blocks());
    list_iterator *iter = linked_list_begin(list);
    UNSIGNED_LONGS_EQUAL(before + 4, tracked_blocks());
    linked_list_end(iter);
    UNSIGNED_LONGS_EQUAL(before + 3, tracked_blocks());
    linked_list_find(
        list, [](const void *, const void *) { return 0; }, nullptr);
    UNSIGNED_LONGS_EQUAL(before + 3, tracked_blocks());
    linked_list_destroy(list);
    UNSIGNED_LONGS_EQUAL(before, tracked_blocks());
}

TEST(TrackedAllocation, scheduler_blocks_are_tracked_until_given_back)
{
    StdoutCapture output;
    const size_t before = tracked_blocks();
    Date *date = Date_create();
    UNSIGNED_LONGS_EQUAL(before + 1, tracked_blocks());
    Event *event = event_create(*date, Time2PM);
    UNSIGNED_LONGS_EQUAL(before + 2, tracked_blocks());
    Scheduler *scheduler = Scheduler_create();
    UNSIGNED_LONGS_EQUAL(before + 5, tracked_blocks()); // the record, its list and the list's sentinel
    output.start();
    Scheduler_add_event(scheduler, event);
    output.stop();
    UNSIGNED_LONGS_EQUAL(before + 6, tracked_blocks()); // the event's node
    Scheduler_delete(scheduler);
    UNSIGNED_LONGS_EQUAL(before + 1, tracked_blocks());
    Date_release(date);
    UNSIGNED_LONGS_EQUAL(before, tracked_blocks());
}

TEST(TrackedAllocation, deleting_a_scheduler_releases_every_event_also_after_a_query_collected_them)
{
    const size_t before = tracked_blocks();
    Scheduler *own = Scheduler_create();
    linked_list *results = linked_list_create();
    add_quietly(own, event_create(at(42), Time9AM));
    add_quietly(own, event_create(at(42), Time2PM));
    Scheduler_all_events_on(own, at(42), results);

    Scheduler_delete(own);
    linked_list_destroy(results);
    UNSIGNED_LONGS_EQUAL(before, tracked_blocks());
}

// Each block is recorded with the library unit and line that asked for it and the size of the one
// record it holds, whatever the length of the path that the unit was compiled from. The units
// are named by their file names in the build (LIBRARY_UNIT_NAMES): the calls below take one
// letter per unit, which stands for the same library unit wherever it is used, and two letters
// for two different units.
TEST(TrackedAllocation, a_leak_report_names_the_library_unit_that_allocated_the_block)
{
    const std::string library_units = " " LIBRARY_UNIT_NAMES " ";
    const size_t pointer = sizeof(void *); // a list record: its head; a node or an iterator: two pointers
    struct Block {
        char unit; // L: the list's unit, D: the dates', E: the events', S: the scheduler's
        size_t size;
    };
    const struct {
        const char *call;
        void *(*create)();
        void (*release)(void *);
        std::initializer_list<Block> blocks; // in allocation order
    } calls[] = {
        {"linked_list_create",
         [] { return static_cast<void *>(linked_list_create()); },
         [](void *made) { linked_list_destroy(static_cast<linked_list *>(made)); },
         {{'L', pointer}, {'L', 2 * pointer}}},
        {"Date_create",
         [] { return static_cast<void *>(Date_create()); },
         [](void *made) { Date_release(static_cast<Date *>(made)); },
         {{'D', sizeof(Date)}}},
        {"event_create",
         [] { return static_cast<void *>(event_create(Date{}, Time8AM)); },
         [](void *made) { event_remove(static_cast<Event *>(made)); },
         {{'E', sizeof(Event)}}},
        {"Scheduler_create",
         [] { return static_cast<void *>(Scheduler_create()); },
         [](void *made) { Scheduler_delete(static_cast<Scheduler *>(made)); },
         {{'S', sizeof(Scheduler)}, {'L', pointer}, {'L', 2 * pointer}}},
    };
    // Each letter's unit, as first recorded: a library unit that no other letter stands for.
    std::string unit_of[26];
    const auto a_unit_of_its_own = [&](const std::string &unit) {
        for (const std::string &bound : unit_of)
            if (bound == unit)
                return false;
        return library_units.find(" " + unit + " ") != std::string::npos;
    };
    recorder.start();
    for (const auto &call : calls) {
        recorder.clear();
        void *made = call.create();
        std::string seen, locations;
        std::vector<std::string> units;
        bool every_line_known = true;
        for (size_t i = 0; i < recorder.count() && i < BlockRecorder::capacity; i++) {
            const MemoryLeakDetectorNode &block = recorder.block(i);
            units.push_back(base_name(block.file_));
            seen += StringFromFormat(" %s (%lu bytes)", units.back().c_str(), static_cast<unsigned long>(block.size_))
                        .asCharString();
            locations += StringFromFormat(" %s:%lu", units.back().c_str(), static_cast<unsigned long>(block.line_))
                             .asCharString();
            every_line_known = every_line_known && block.line_ > 0;
        }
        call.release(made);

        std::string expected;
        size_t i = 0;
        for (const Block &block : call.blocks) {
            std::string &bound = unit_of[block.unit - 'A'];
            if (bound.empty() && i < units.size() && a_unit_of_its_own(units[i]))
                bound = units[i];
            const std::string unit = bound.empty() ? "<another one of " LIBRARY_UNIT_NAMES ">" : bound;
            expected += StringFromFormat(" %s (%lu bytes)", unit.c_str(), static_cast<unsigned long>(block.size))
                            .asCharString();
            i++;
        }
        STRCMP_EQUAL_TEXT(expected.c_str(), seen.c_str(), (call.call + locations).c_str());
        CHECK_TEXT(every_line_known, (call.call + locations).c_str());
    }
}

// The release function sees each payload while its node is still held, and that node is the next
// block given back: at the call for the k-th node (the head first), k blocks have gone back.
TEST(TrackedAllocation, each_release_call_comes_just_before_its_node_is_given_back)
{
    static size_t held_at_call[5], calls;
    calls = 0;
    linked_list *list = linked_list_create();
    int payloads[3];
    for (int &payload : payloads)
        linked_list_add(list, &payload);
    const size_t held = tracked_blocks(); // the record, the head and three nodes among them
    linked_list_release_destroy(list, [](void *) {
        if (calls < sizeof held_at_call / sizeof held_at_call[0])
            held_at_call[calls] = tracked_blocks();
        calls++;
    });

    UNSIGNED_LONGS_EQUAL(4, calls);
    for (size_t k = 0; k < 4; k++)
        UNSIGNED_LONGS_EQUAL_TEXT(held - k, held_at_call[k],
                                  StringFromFormat("call %lu", static_cast<unsigned long>(k)).asCharString());
}
