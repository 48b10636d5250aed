/*
 * Checks an owning pointer table of fixed capacity and the selectable table built on it, which
 * pairs the entries with a parallel list of selection flags. Most tests fill a table with tagged
 * items, make one change, and compare the order of tags, the flags and the current index as short
 * strings and numbers. Inserting, moving and removing through the selectable table must keep both
 * lists in step. Ownership is checked by counting destructor runs.
 */
#include "engine/support/ptr_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace ptr_list_test {

// Shared by all tests and never reset, so a test has to compare the difference from a value read
// beforehand.
int g_destroyed = 0;

struct TItem {
    char tag = '?';
    ~TItem() { ++g_destroyed; }
};

// A table holding items tagged A, B, C ... with current index `current`.
void Fill(TSelectableList<TItem>& table, const std::string& tags, int current)
{
    // The table owns each new item. InsertNew returns null when the table is full, so the capacity
    // must be at least the number of tags.
    for (char tag : tags)
        table.InsertNew(-1)->tag = tag;
    table.SelectOnly(current);
}

std::string Tags(const TSelectableList<TItem>& table)
{
    std::string tags;
    for (int i = 0; i < table.Count(); ++i)
        tags += table.Get(i)->tag;
    return tags;
}

std::string Flags(const TSelectableList<TItem>& table)
{
    std::string flags;
    for (int i = 0; i < table.Count(); ++i)
        flags += table.IsSelected(i) ? '1' : '0';
    return flags;
}

TEST(PtrList, NewTableIsEmptyWithNoCurrentEntry)
{
    TPtrList<TItem> list(4);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.current, 0);
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_EQ(list.Get(0), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.items[i], nullptr);
}

TEST(PtrList, FullTableRefusesAndKeepsOwnership)
{
    TPtrList<TItem> list(2);
    EXPECT_TRUE(list.Add(new TItem));
    EXPECT_TRUE(list.Add(new TItem));
    // This item lives on the stack, so the refused Add must leave it with the caller; a table that
    // kept it would later delete memory that did not come from new.
    TItem extra;
    EXPECT_FALSE(list.Add(&extra));
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.current, 1);
}

TEST(PtrList, RemoveAtDeletesAndKeepsTheCurrentNumber)
{
    struct Case {
        int remove;
        int current;
        const char* after;
        int currentAfter;
    };
    // The current index keeps its number, not its entry: removing A while B is current leaves 1,
    // which is now C. It drops only when it would pass the end, as 2 becomes 1 in the first case.
    // An index out of range deletes nothing.
    const Case cases[] = {
        {2, 2, "AB", 1},
        {0, 1, "BC", 1},
        {1, 0, "AC", 0},
        {5, 1, "ABC", 1},
        {-1, 1, "ABC", 1},
    };
    for (const Case& c : cases) {
        TSelectableList<TItem> table(8);
        Fill(table, "ABC", c.current);
        const int before = g_destroyed;
        table.list.RemoveAt(c.remove);
        EXPECT_EQ(Tags(table), c.after) << "remove " << c.remove;
        EXPECT_EQ(table.list.current, c.currentAfter) << "remove " << c.remove;
        EXPECT_EQ(g_destroyed - before, std::string(c.after).size() == 3 ? 0 : 1);
        if (table.Count() < 3) {
            EXPECT_EQ(table.list.items[table.Count()], nullptr);
        }
    }
}

TEST(PtrList, RemovingTheLastEntryLeavesNoCurrentEntry)
{
    TSelectableList<TItem> table(4);
    Fill(table, "A", 0);
    table.RemoveAt(0);
    EXPECT_EQ(table.CurrentIndex(), -1);
    EXPECT_EQ(table.list.current, 0);
    EXPECT_EQ(table.selected.count, 0);
}

TEST(SelectableList, MoveShiftsEntriesBetween)
{
    struct Case {
        int to;
        int from;
        const char* after;
        bool moved;
    };
    // The destination comes first: {2, 0} takes A out and puts it at index 2, giving BCAD. Equal
    // or out-of-range indexes are refused and leave the order alone.
    const Case cases[] = {
        {2, 0, "BCAD", true},
        {1, 3, "ADBC", true},
        {1, 1, "ABCD", false},
        {4, 0, "ABCD", false},
        {0, -1, "ABCD", false},
    };
    for (const Case& c : cases) {
        TSelectableList<TItem> table(8);
        Fill(table, "ABCD", 3);
        EXPECT_EQ(table.Move(c.to, c.from), c.moved) << c.to << " " << c.from;
        EXPECT_EQ(Tags(table), c.after) << c.to << " " << c.from;
        if (c.moved) {
            EXPECT_EQ(table.list.current, c.to);
            EXPECT_EQ(table.selected.current, c.to);
            // The flag travels with its entry: D was the selected one.
            EXPECT_TRUE(table.IsSelected(static_cast<int>(std::string(c.after).find('D'))));
        }
    }
}

TEST(SelectableList, InsertNewPlacesTheNewEntryAndSelectsOnlyIt)
{
    struct Case {
        int pos;
        const char* after;
        int current;
    };
    const Case cases[] = {
        {-1, "ABN", 2},
        {2, "ABN", 2},
        {7, "ABN", 2},
        {0, "NAB", 0},
        {1, "ANB", 1},
    };
    for (const Case& c : cases) {
        TSelectableList<TItem> table(8);
        Fill(table, "AB", 0);
        TItem* item = table.InsertNew(c.pos);
        ASSERT_NE(item, nullptr);
        item->tag = 'N';
        EXPECT_EQ(Tags(table), c.after) << "pos " << c.pos;
        EXPECT_EQ(table.list.current, c.current);
        EXPECT_EQ(table.SelectedCount(), 1);
        EXPECT_TRUE(table.IsSelected(c.current));
    }
}

TEST(SelectableList, InsertNewIntoAFullTableMakesNothing)
{
    TSelectableList<TItem> table(3);
    Fill(table, "ABC", 1);
    table.SetSelected(2, true);
    // The refused call still has an effect: the selection shrinks from B and C to the current
    // entry B alone, while the entries and the current index stay.
    EXPECT_EQ(table.InsertNew(0), nullptr);
    EXPECT_EQ(Tags(table), "ABC");
    EXPECT_EQ(table.selected.count, 3);
    EXPECT_EQ(Flags(table), "010");
    EXPECT_EQ(table.list.current, 1);
}

TEST(SelectableList, SyncSelectionRepairsFlagsAndCurrent)
{
    struct Case {
        const char* flags;
        int current;
        const char* flagsAfter;
        int currentAfter;
    };
    // Afterwards the current entry is always a selected one. With no flag set, the current entry
    // gets selected; with flags set but not on the current entry, the flags stay and the current
    // index moves, from 1 to 2 for 101 and from 2 to 1 for 110.
    const Case cases[] = {
        {"000", 1, "010", 1},
        {"101", 1, "101", 2},
        {"100", 0, "100", 0},
        {"110", 2, "110", 1},
    };
    for (const Case& c : cases) {
        TSelectableList<TItem> table(8);
        Fill(table, "ABC", 0);
        for (int i = 0; i < 3; ++i)
            table.SetSelected(i, c.flags[i] == '1');
        table.list.current = c.current;
        table.SyncSelection();
        EXPECT_EQ(Flags(table), c.flagsAfter) << c.flags;
        EXPECT_EQ(table.list.current, c.currentAfter) << c.flags;
    }
}

TEST(SelectableList, DestructorDeletesEveryEntry)
{
    const int before = g_destroyed;
    {
        TSelectableList<TItem> table(8);
        Fill(table, "ABCDE", 0);
    }
    EXPECT_EQ(g_destroyed - before, 5);
}

}  // namespace ptr_list_test
} // namespace vorn
