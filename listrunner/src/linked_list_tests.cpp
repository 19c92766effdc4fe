/*
 * Exercises the linked list through its public calls, plus one look inside a node. The framework
 * runs setup before each test and teardown after it, so every case starts with a fresh list in
 * `list`. Payloads are string literals, which must not be freed, except in the last test, which
 * hands over heap memory together with a release function.
 */
#include "CppUTest/TestHarness.h"
#include "CppUTest/TestHarness_c.h"

#include <cstdlib>
#include <cstring>

#include "linked_list.h"

// Match function: 1 when both payloads hold the same text.
static int string_matches(const void *current, const void *expected)
{
    return std::strcmp(static_cast<const char *>(current), static_cast<const char *>(expected)) == 0;
}

// Mirrors the private layout of a list node: payload first, then link.
struct test_list_node {
    const char *data;
    list_node *next;
};

TEST_GROUP(linked_list)
{
    linked_list *list;

    void setup() override
    {
        list = linked_list_create();
    }

    void teardown() override
    {
        linked_list_destroy(list);
    }
};

TEST(linked_list, initial_size_is_0)
{
    CHECK(0 == linked_list_size(list));
}

TEST(linked_list, find_with_function)
{
    linked_list_add(list, (void *)"A");
    linked_list_add(list, (void *)"B");
    linked_list_add(list, (void *)"C");
    // The literal here need not share an address with the stored one: string_matches compares the
    // text.
    void *found = linked_list_find(list, string_matches, "B");
    CHECK(found != NULL);
}

TEST(linked_list, last_found_correctly)
{
    linked_list_add(list, (void *)"A");
    linked_list_add(list, (void *)"B");
    linked_list_add(list, (void *)"C");
    CHECK_EQUAL_C_STRING("C", (const char *)list_node_data(linked_list_last(list)));
}

TEST(linked_list, adding_increments_size)
{
    linked_list_add(list, (void *)"");
    CHECK(1 == linked_list_size(list));
}

TEST(linked_list, can_iterate_over_list)
{
    linked_list_add(list, (void *)"hello");
    linked_list_add(list, (void *)"world");
    list_iterator *iter = linked_list_begin(list);
    CHECK(linked_list_has_next(iter));
    CHECK_EQUAL_C_STRING("hello", (const char *)linked_list_next(iter));
    CHECK_EQUAL_C_STRING("world", (const char *)linked_list_next(iter));
    // Two payloads were added, so after two steps nothing remains.
    CHECK(0 == linked_list_has_next(iter));
    linked_list_end(iter);
}

TEST(linked_list, open_up_opaque_structure)
{
    linked_list_add(list, (void *)"hello");
    // Reading through this cast works only while the payload stays the node's first member.
    test_list_node *node = (test_list_node *)linked_list_last(list);
    CHECK_EQUAL_C_STRING("hello", node->data);
}

TEST(linked_list, auto_releases_memory_with_function_pointer)
{
    void *block = std::malloc(20);
    linked_list_add(list, block);
    linked_list_release_destroy(list, std::free);
    // Teardown still passes `list` to linked_list_destroy, so the released list's pointer must not
    // stay here.
    list = NULL;
}
