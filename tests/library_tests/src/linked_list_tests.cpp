/*
 * Tests the linked list library: creation, adding, walking with an iterator, searching, and
 * destroying with or without a release function. Setup gives each test an empty list and a zeroed
 * call count. The functions handed to the library as match and release callbacks write their
 * arguments into one static record, which the tests then compare with the calls they expect.
 * Helpers add several payloads at once, read a list back through an iterator, and turn the record
 * into text or a vector for comparison.
 */
#include "CppUTest/TestHarness.h"

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "linked_list.h"

TEST_GROUP(linked_list)
{
    linked_list *list;

    // Each call of the recording functions below, in call order.
    struct Call {
        // The element for a match function, the payload for a release function.
        const void *first;
        const void *second;
    };
    // Static, because the library gets plain function pointers, which carry no test object to
    // record into.
    static inline Call calls[8];
    // Counts calls past the array's 8 entries too, so an index into `calls` must stay below both
    // this and the capacity.
    static inline size_t call_count;

    static void record(const void *first, const void *second)
    {
        // A ninth call is counted but not stored: a library that calls too often then shows in the
        // count, and nothing is written past the array.
        if (call_count < sizeof calls / sizeof calls[0])
            calls[call_count] = {first, second};
        call_count++;
    }

    static void recording_release(void *payload)
    {
        record(payload, nullptr);
    }

    // Matches the very payload searched for, null included.
    static int recording_same(const void *element, const void *probe)
    {
        record(element, probe);
        // Compares addresses and reads no text, so a null element or probe is fine here, unlike in
        // recording_match.
        return element == probe;
    }

    // The first arguments of the recorded calls, in order ("..." past the record's capacity: none).
    static std::vector<const void *> recorded_firsts()
    {
        std::vector<const void *> firsts;
        for (size_t i = 0; i < call_count && i < sizeof calls / sizeof calls[0]; i++)
            firsts.push_back(calls[i].first);
        // The address of call_count is no payload, so an overfull record cannot equal an expected
        // sequence: nine calls give the eight stored arguments and this ninth entry.
        if (call_count > sizeof calls / sizeof calls[0])
            firsts.push_back(&call_count);
        return firsts;
    }

    // Matches equal texts, like a caller's string search.
    static int recording_match(const void *element, const void *probe)
    {
        record(element, probe);
        // strcmp yields 0 for equal texts, so the comparison turns that into 1, a match. Neither
        // argument may be null, so this serves only lists and probes made of texts.
        return std::strcmp(static_cast<const char *>(element), static_cast<const char *>(probe)) == 0;
    }

    void add_all(std::initializer_list<const void *> payloads)
    {
        // linked_list_add takes a non-const pointer, hence the cast; some payloads are string
        // literals, so nothing may write through it.
        for (const void *payload : payloads)
            linked_list_add(list, const_cast<void *>(payload));
    }

    // The payloads of `of`, in order.
    static std::vector<const void *> contents(linked_list * of)
    {
        std::vector<const void *> payloads;
        list_iterator *iter = linked_list_begin(of);
        // The walk stops on has_next alone and ignores the list's size, so comparing the two
        // checks the links against the count.
        while (linked_list_has_next(iter))
            payloads.push_back(linked_list_next(iter));
        linked_list_end(iter);
        return payloads;
    }

    // The recorded calls, each as "(first, second)" with the arguments' names in `names`.
    static std::string recorded(std::initializer_list<std::pair<const void *, const char *>> names)
    {
        std::string text;
        for (size_t i = 0; i < call_count && i < sizeof calls / sizeof calls[0]; i++) {
            // An address missing from `names` stays "?", so an unexpected argument spoils the
            // comparison instead of vanishing.
            std::string first = "?", second = "?";
            for (const auto &name : names) {
                if (name.first == calls[i].first)
                    first = name.second;
                if (name.first == calls[i].second)
                    second = name.second;
            }
            text += "(" + first + ", " + second + ")";
        }
        return text + (call_count > sizeof calls / sizeof calls[0] ? "..." : "");
    }

    void setup() override
    {
        list = linked_list_create();
        // The record is static and outlives each test object; without this reset, the calls of one
        // test would count in the next.
        call_count = 0;
    }

    void teardown() override
    {
        // A test that destroys the list itself must set `list` to null afterwards, or this would
        // destroy it a second time.
        linked_list_destroy(list);
    }
};

TEST(linked_list, a_new_list_has_no_element_and_the_sentinel_as_last_node)
{
    UNSIGNED_LONGS_EQUAL(0, linked_list_size(list));
    POINTERS_EQUAL(nullptr, list_node_data(linked_list_last(list)));
    list_iterator *iter = linked_list_begin(list);
    LONGS_EQUAL(0, linked_list_has_next(iter));
    linked_list_end(iter);
}

TEST(linked_list, null_and_repeated_payloads_are_stored_in_order)
{
    const char text[] = "x";
    // The same address goes in twice, so a list that dropped duplicates would have size 2, not 3.
    add_all({nullptr, text, text});

    UNSIGNED_LONGS_EQUAL(3, linked_list_size(list));
    list_iterator *iter = linked_list_begin(list);
    POINTERS_EQUAL(nullptr, linked_list_next(iter));
    POINTERS_EQUAL(text, linked_list_next(iter));
    POINTERS_EQUAL(text, linked_list_next(iter));
    linked_list_end(iter);
}

TEST(linked_list, has_next_yields_exactly_1_or_0)
{
    add_all({"a", "b"});
    list_iterator *iter = linked_list_begin(list);
    // Compares with 1 rather than testing for truth, so any other non-zero result fails.
    LONGS_EQUAL(1, linked_list_has_next(iter));
    linked_list_next(iter);
    LONGS_EQUAL(1, linked_list_has_next(iter));
    linked_list_next(iter);
    LONGS_EQUAL(0, linked_list_has_next(iter));
    linked_list_end(iter);
}

TEST(linked_list, next_past_the_last_element_yields_null)
{
    add_all({"a"});
    list_iterator *iter = linked_list_begin(list);
    linked_list_next(iter);
    POINTERS_EQUAL(nullptr, linked_list_next(iter));
    // The second call past the end shows that the iterator stays there rather than running on.
    POINTERS_EQUAL(nullptr, linked_list_next(iter));
    linked_list_end(iter);
}

TEST(linked_list, an_iterator_at_the_tail_reaches_an_element_added_later)
{
    const char first[] = "a", second[] = "b";
    add_all({first});
    list_iterator *iter = linked_list_begin(list);
    linked_list_next(iter);
    linked_list_add(list, const_cast<char *>(second));
    // The iterator had already passed the only element, so the end must be looked up at each call,
    // not remembered.
    LONGS_EQUAL(1, linked_list_has_next(iter));
    POINTERS_EQUAL(second, linked_list_next(iter));
    linked_list_end(iter);
}

TEST(linked_list, find_passes_the_element_first_and_the_probe_second)
{
    const char element[] = "A", probe[] = "B";
    add_all({element});
    linked_list_find(list, recording_match, probe);

    UNSIGNED_LONGS_EQUAL(1, call_count);
    POINTERS_EQUAL(element, calls[0].first);
    POINTERS_EQUAL(probe, calls[0].second);
}

TEST(linked_list, find_returns_the_first_match_and_stops_there)
{
    // Two arrays with equal texts have distinct addresses, so the pointer returned tells which of
    // them was found.
    const char first_b[] = "B", second_b[] = "B";
    add_all({"A", first_b, second_b, "C"});

    POINTERS_EQUAL(first_b, linked_list_find(list, recording_match, "B"));
    // One call for "A" and one for first_b; second_b and "C" must not be asked about.
    UNSIGNED_LONGS_EQUAL(2, call_count);
}

// Any non-zero result is a match, not only 1: what strcmp-like or subtracting match functions yield.
TEST(linked_list, find_takes_any_non_zero_result_as_a_match)
{
    // Static, so that the lambda can read it without a capture; one with captures would not
    // convert to the function pointer COMP_F.
    static int match_result;
    const COMP_F match = [](const void *element, const void *probe) { return element == probe ? match_result : 0; };
    const char a[] = "a", b[] = "b", c[] = "c";
    add_all({a, b, c});

    // The negative values catch a search that tests for a result above 0, and 2 and INT_MAX one
    // that tests for exactly 1.
    for (int result : {1, 2, -1, INT_MIN, INT_MAX}) {
        match_result = result;
        POINTERS_EQUAL_TEXT(b, linked_list_find(list, match, b), StringFromFormat("result %d", result).asCharString());
    }
}

TEST(linked_list, find_without_a_match_returns_null)
{
    add_all({"A", "B", "C"});
    POINTERS_EQUAL(nullptr, linked_list_find(list, recording_match, "D"));
    UNSIGNED_LONGS_EQUAL(3, call_count);
}

TEST(linked_list, find_on_an_empty_list_never_calls_the_match_function)
{
    // An empty list still has its sentinel node, which must not be offered to the match function
    // as an element.
    POINTERS_EQUAL(nullptr, linked_list_find(list, recording_match, "A"));
    UNSIGNED_LONGS_EQUAL(0, call_count);
}

TEST(linked_list, release_destroy_hands_null_then_each_payload_in_insertion_order)
{
    const char a[] = "a", b[] = "b", c[] = "c";
    add_all({a, b, c});
    linked_list_release_destroy(list, recording_release);
    list = nullptr;

    // The leading null is the call for the sentinel, which comes before those for the elements.
    const void *expected[] = {nullptr, a, b, c};
    UNSIGNED_LONGS_EQUAL(4, call_count);
    for (size_t i = 0; i < 4; i++)
        POINTERS_EQUAL(expected[i], calls[i].first);
}

TEST(linked_list, null_handles_are_ignored)
{
    linked_list_destroy(nullptr);
    linked_list_release_destroy(nullptr, recording_release);
    linked_list_end(nullptr);
    // A null list has no sentinel either, so not even the call with null is made.
    UNSIGNED_LONGS_EQUAL(0, call_count);
}

TEST(linked_list, destroy_leaves_the_payloads_untouched)
{
    // A writable array rather than a literal, so that a change to the payload would show in the
    // comparison below.
    char payload[] = "keep";
    add_all({payload});
    linked_list_destroy(list);
    list = nullptr;
    STRCMP_EQUAL("keep", payload);
}

// Each case: the probe, the element found (or null), and every call of the match function.
TEST(linked_list, find_calls_the_match_function_on_each_element_in_order_up_to_the_first_match)
{
    const char a[] = "A", b1[] = "B", b2[] = "B", c[] = "C";
    // Probes are arrays apart from the elements, so each address in the record has one name.
    const char probe_a[] = "A", probe_b[] = "B", probe_c[] = "C", probe_d[] = "D";
    add_all({a, b1, b2, c});
    const struct {
        const char *probe;
        const char *found;
        const char *calls;
    } cases[] = {
        {probe_a, a, "(a, probe)"},
        {probe_b, b1, "(a, probe)(b1, probe)"},
        {probe_c, c, "(a, probe)(b1, probe)(b2, probe)(c, probe)"},
        {probe_d, nullptr, "(a, probe)(b1, probe)(b2, probe)(c, probe)"},
    };
    for (const auto &test : cases) {
        // The four cases make 1, 2, 4 and 4 calls; without this reset the 11 together would
        // overflow the record of 8.
        call_count = 0;
        const void *found = linked_list_find(list, recording_match, test.probe);
        const std::string calls_seen = recorded({{a, "a"}, {b1, "b1"}, {b2, "b2"}, {c, "c"}, {test.probe, "probe"}});
        POINTERS_EQUAL_TEXT(test.found, found, test.probe);
        STRCMP_EQUAL_TEXT(test.calls, calls_seen.c_str(), test.probe);
    }
}

TEST(linked_list, a_search_leaves_the_list_as_it_was)
{
    char a[] = "A", b[] = "B", c[] = "C";
    add_all({a, b, c});
    const std::vector<const void *> before = contents(list);

    // An element in the middle, a text that is absent, and the last element. The calls add up past
    // the record's capacity, which does no harm as this test never reads them.
    for (const char *probe : {"B", "D", "C"}) {
        const void *first = linked_list_find(list, recording_match, probe);
        UNSIGNED_LONGS_EQUAL_TEXT(3, linked_list_size(list), probe);
        CHECK_TEXT(contents(list) == before, probe);
        POINTERS_EQUAL_TEXT(c, list_node_data(linked_list_last(list)), probe);
        // Searching again must give the same result: a search that resumed where the last one
        // stopped would miss "B" the second time.
        POINTERS_EQUAL_TEXT(first, linked_list_find(list, recording_match, probe), probe);
    }
    STRCMP_EQUAL("A", a);
    STRCMP_EQUAL("B", b);
    STRCMP_EQUAL("C", c);
}

// What a list knows of its elements lies in its own nodes: nothing is shared between lists, nor
// kept from a list that was destroyed.
TEST(linked_list, lists_live_at_once_or_one_after_another_keep_their_own_elements)
{
    const char a[] = "a", b[] = "b", x[] = "x", y[] = "y";
    linked_list *other = nullptr;
    // The size, the elements in order and the last node's payload agree with `expected`.
    const auto check_holds = [](linked_list *of, const std::vector<const void *> &expected, const char *step) {
        UNSIGNED_LONGS_EQUAL_TEXT(expected.size(), linked_list_size(of), step);
        CHECK_TEXT(contents(of) == expected, step);
        // An empty list's last node is the sentinel, whose data is null; back() may not be called
        // on an empty vector.
        POINTERS_EQUAL_TEXT(expected.empty() ? nullptr : expected.back(), list_node_data(linked_list_last(of)), step);
    };

    add_all({a, b});
    other = linked_list_create();
    check_holds(other, {}, "a new list beside one of two");
    check_holds(list, {a, b}, "beside a new list");
    linked_list_add(other, const_cast<char *>(x));
    check_holds(other, {x}, "one added");
    check_holds(list, {a, b}, "one added to the other list");

    linked_list_destroy(other);
    check_holds(list, {a, b}, "the other list destroyed");
    // The allocator may hand back the blocks just freed, so anything left over from the destroyed
    // list could show up in this one.
    other = linked_list_create();
    check_holds(other, {}, "a list made again");
    linked_list_add(other, const_cast<char *>(y));
    linked_list_add(list, const_cast<char *>(x));
    check_holds(other, {y}, "one added to a list made again");
    check_holds(list, {a, b, x}, "one added beside a list made again");
    linked_list_destroy(other);
}

// Longer than any list the other tests or the fuzzer build, so that a walk bounded at some fixed
// length shows.
TEST(linked_list, a_list_of_10000_elements_keeps_them_all_in_order_and_releases_each_once)
{
    // Both are static so that the release lambda below, which captures nothing, can name the
    // items.
    static constexpr size_t length = 10000;
    static int items[length];
    for (int &item : items)
        linked_list_add(list, &item);

    UNSIGNED_LONGS_EQUAL(length, linked_list_size(list));
    POINTERS_EQUAL(&items[length - 1], list_node_data(linked_list_last(list)));
    const std::vector<const void *> payloads = contents(list);
    UNSIGNED_LONGS_EQUAL(length, payloads.size());
    size_t in_place = 0;
    // Counts the matches and checks the sum once, instead of making 10000 separate checks.
    for (size_t i = 0; i < length; i++)
        in_place += payloads[i] == &items[i];
    UNSIGNED_LONGS_EQUAL(length, in_place);
    const COMP_F same = [](const void *element, const void *probe) { return element == probe ? 1 : 0; };
    // The last item is the target, so the search has to pass through the whole list.
    POINTERS_EQUAL(&items[length - 1], linked_list_find(list, same, &items[length - 1]));

    // Null for the head, then each element's payload in turn.
    static size_t released, released_in_turn;
    // Static variables keep their values if the test runs again in the same process, so they start
    // from 0 here.
    released = released_in_turn = 0;
    linked_list_release_destroy(list, [](void *payload) {
        // Call 0 expects null, call 1 expects &items[0], and call 10000 expects &items[9999]; a
        // skipped, repeated or swapped payload lowers the sum.
        released_in_turn += payload == (released == 0 ? nullptr : &items[released - 1]);
        released++;
    });
    list = nullptr;
    UNSIGNED_LONGS_EQUAL(length + 1, released);
    UNSIGNED_LONGS_EQUAL(length + 1, released_in_turn);
}

// Null and repeated payloads are elements like any other, in every position: each case's list goes
// through add, a walk, last, find of each payload (null included: the match function is asked
// about a null element and may match it) and both destroys, and every call of the caller's
// functions is checked.
TEST(linked_list, null_and_repeated_payloads_are_elements_like_any_other)
{
    // Static, so that the `names` lambda can compare with them without a capture.
    static const char a[] = "a", b[] = "b";
    // No case has more than 4 payloads, so a search (at most 4 calls) and a release_destroy (at
    // most 5) both fit in the record.
    const std::vector<const void *> cases[] = {
        {nullptr},          {nullptr, nullptr}, {a, a},
        {nullptr, a},       {a, nullptr},       {a, a, a},
        {a, nullptr, a},    {nullptr, a, a},    {a, a, nullptr, nullptr},
        {b, nullptr, b, a},
    };
    // Texts make a failure readable: {nullptr, a} becomes "[ null a ]", and an unknown address
    // becomes " ?".
    const auto names = [](const std::vector<const void *> &payloads) {
        std::string text;
        for (const void *payload : payloads)
            text += payload == nullptr ? " null" : payload == a ? " a" : payload == b ? " b" : " ?";
        return "[" + text + " ]";
    };
    for (const std::vector<const void *> &payloads : cases) {
        const std::string name = names(payloads);
        linked_list *own = linked_list_create();
        for (const void *payload : payloads)
            linked_list_add(own, const_cast<void *>(payload));
        UNSIGNED_LONGS_EQUAL_TEXT(payloads.size(), linked_list_size(own), name.c_str());
        STRCMP_EQUAL_TEXT(name.c_str(), names(contents(own)).c_str(), ("walk of " + name).c_str());
        POINTERS_EQUAL_TEXT(payloads.back(), list_node_data(linked_list_last(own)), ("last of " + name).c_str());
        for (const void *probe :
             {static_cast<const void *>(nullptr), static_cast<const void *>(a), static_cast<const void *>(b)}) {
            std::vector<const void *> asked; // every element up to the first match
            bool matched = false;
            for (const void *payload : payloads) {
                asked.push_back(payload);
                // The assignment is intended: it keeps the outcome for the check of the result
                // after the loop.
                if ((matched = payload == probe))
                    break;
            }
            call_count = 0;
            const void *found = linked_list_find(own, recording_same, probe);
            const std::string what = "find of" + names({probe}) + " in " + name;
            STRCMP_EQUAL_TEXT(names(asked).c_str(), names(recorded_firsts()).c_str(), what.c_str());
            for (size_t i = 0; i < call_count && i < sizeof calls / sizeof calls[0]; i++)
                POINTERS_EQUAL_TEXT(probe, calls[i].second, what.c_str());
            // For a null probe the expected result is null whether or not it matched, so only the
            // calls tell: in {a, nullptr, a} the search must stop after 2 calls, not 3.
            POINTERS_EQUAL_TEXT(matched ? probe : nullptr, found, what.c_str());
        }

        // A second list with the same payloads, because `own` is used up by release_destroy and
        // plain destroy is to be tried on them too.
        linked_list *copy = linked_list_create();
        for (const void *payload : payloads)
            linked_list_add(copy, const_cast<void *>(payload));
        call_count = 0;
        linked_list_release_destroy(own, recording_release);
        std::vector<const void *> released = {nullptr};
        released.insert(released.end(), payloads.begin(), payloads.end());
        STRCMP_EQUAL_TEXT(names(released).c_str(), names(recorded_firsts()).c_str(),
                          ("release_destroy of " + name).c_str());
        linked_list_destroy(copy); // the leak check sees each node given back
    }
}

// An iterator does not keep its list alive, and ending it touches the iterator alone: it may be
// ended after its list is destroyed, wherever it stood (a read of the list's freed blocks shows
// under AddressSanitizer and memcheck).
TEST(linked_list, an_iterator_may_be_ended_after_its_list_is_destroyed)
{
    add_all({"a", "b"});
    list_iterator *at_the_head = linked_list_begin(list);
    list_iterator *at_the_tail = linked_list_begin(list);
    // Two steps take this iterator past "a" and "b", while the other has not moved.
    linked_list_next(at_the_tail);
    linked_list_next(at_the_tail);
    linked_list_release_destroy(list, recording_release);
    list = nullptr;
    linked_list_end(at_the_head);
    linked_list_end(at_the_tail);
    // Null, "a" and "b" from release_destroy; ending the iterators adds no call.
    UNSIGNED_LONGS_EQUAL(3, call_count);
}
