#include "CppUTest/TestHarness.h"

#include <string>

// Both libraries' private memory headers: the name their out-of-memory line gives the unit that
// asked. The second one's macros take the place of the first one's.
#include "CommonMemory.h"
#undef acquire
#undef release
#include "SchedulerMemory.h"

TEST_GROUP(MemoryStop){};

// __FILE__ as each compiler writes it: a name alone, or a path with '/' (every platform) or '\'
// (a native Windows build), in any mix; the line names the unit by its file name alone.
TEST(MemoryStop, the_line_names_the_unit_without_its_folders_whatever_the_separator)
{
    const struct {
        const char *file, *name;
    } cases[] = {
        {"linked_list.c", "linked_list.c"},
        {"common_c/linked_list.c", "linked_list.c"},
        {"/work/a checkout/common_c/linked_list.c", "linked_list.c"},
        {"C:\\work\\scheduler_c\\src\\Date.c", "Date.c"},
        {"C:\\work/scheduler_c\\src/Date.c", "Date.c"},
        {"..\\scheduler_c/src\\Event.c", "Event.c"},
        {"src/", ""},
    };
    for (const auto &c : cases) {
        STRCMP_EQUAL_TEXT(c.name, common_memory_unit_name(c.file), c.file);
        STRCMP_EQUAL_TEXT(c.name, scheduler_memory_unit_name(c.file), c.file);
    }
}
