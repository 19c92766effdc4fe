#include "CppUTest/TestHarness.h"

#include <climits>
#include <cstring>

#include "linked_list.h"

TEST_GROUP(linked_list)
{
    linked_list *list;

    // Each call of the recording functions below, in call order.
    struct Call {
        const void *first;
        const void *second;
    };
    static inline Call calls[8];
    static inline size_t call_count;

    static void record(const void *first, const void *second)
    {
        if (call_count < sizeof calls / sizeof calls[0])
            calls[call_count] = {first, second};
        call_count++;
    }

    static void recording_release(void *payload)
    {
        record(payload, nullptr);
    }

    // Matches equal texts, like a caller's string search.
    static int recording_match(const void *element, const void *probe)
    {
        record(element, probe);
        return std::strcmp(static_cast<const char *>(element), static_cast<const char *>(probe)) == 0;
    }

    void add_all(std::initializer_list<const void *> payloads)
    {
        for (const void *payload : payloads)
            linked_list_add(list, const_cast<void *>(payload));
    }

    void setup() override
    {
        list = linked_list_create();
        call_count = 0;
    }

    void teardown() override
    {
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
    const char first_b[] = "B", second_b[] = "B";
    add_all({"A", first_b, second_b, "C"});

    POINTERS_EQUAL(first_b, linked_list_find(list, recording_match, "B"));
    UNSIGNED_LONGS_EQUAL(2, call_count);
}

// Any non-zero result is a match, not only 1: what strcmp-like or subtracting match functions yield.
TEST(linked_list, find_takes_any_non_zero_result_as_a_match)
{
    static int match_result;
    const COMP_F match = [](const void *element, const void *probe) { return element == probe ? match_result : 0; };
    const char a[] = "a", b[] = "b", c[] = "c";
    add_all({a, b, c});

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
    POINTERS_EQUAL(nullptr, linked_list_find(list, recording_match, "A"));
    UNSIGNED_LONGS_EQUAL(0, call_count);
}

TEST(linked_list, release_destroy_hands_null_then_each_payload_in_insertion_order)
{
    const char a[] = "a", b[] = "b", c[] = "c";
    add_all({a, b, c});
    linked_list_release_destroy(list, recording_release);
    list = nullptr;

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
    UNSIGNED_LONGS_EQUAL(0, call_count);
}

TEST(linked_list, destroy_leaves_the_payloads_untouched)
{
    char payload[] = "keep";
    add_all({payload});
    linked_list_destroy(list);
    list = nullptr;
    STRCMP_EQUAL("keep", payload);
}
