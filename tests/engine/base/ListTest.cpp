// List: checked indices, order-keeping edits and enumerations that fail after a change.
#include "engine/base/List.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Checks List by comparing its whole content with a plain vector after each group of edits, so a
// misplaced or lost neighbour shows as well as the edited element. Failed calls must leave the
// content alone. Enumeration is tied to the list's state: a structural edit or a Set makes the
// running loop raise when it next advances.
std::vector<int> Items(const List<int>& list) {
    return list.Items();
}

TEST(List, IndicesOutsideTheListRaise) {
    List<int> list{1, 2, 3};
    EXPECT_EQ(list.at(2), 3);
    EXPECT_THROW(list.at(3), ArgumentOutOfRangeError);
    EXPECT_THROW(list.at(-1), ArgumentOutOfRangeError);
    EXPECT_THROW(list[3], ArgumentOutOfRangeError);
    // Insert accepts an index equal to the count, which appends, so 4 is the first bad one for
    // three elements.
    EXPECT_THROW(list.Insert(4, 0), ArgumentOutOfRangeError);
    EXPECT_THROW(list.RemoveAt(3), ArgumentOutOfRangeError);
    // The start is valid, but 2 + 2 runs past the count of 3.
    EXPECT_THROW(list.RemoveRange(2, 2), ArgumentOutOfRangeError);
    EXPECT_THROW(list.Set(5, 0), ArgumentOutOfRangeError);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));
    EXPECT_THROW(List<int>().at(0), ArgumentOutOfRangeError);
}

TEST(List, EditsKeepTheOrderOfTheRest) {
    List<int> list{5, 1, 5, 2};
    list.Insert(4, 9);
    list.Insert(0, 7);
    EXPECT_EQ(Items(list), (std::vector<int>{7, 5, 1, 5, 2, 9}));
    EXPECT_TRUE(list.Remove(5));  // the first equal one
    EXPECT_FALSE(list.Remove(42));
    EXPECT_EQ(Items(list), (std::vector<int>{7, 1, 5, 2, 9}));
    // Removes 7, 1, 5 and 9 and returns how many went.
    EXPECT_EQ(list.RemoveAll([](int v) { return v % 2 == 1; }), 4);
    EXPECT_EQ(Items(list), (std::vector<int>{2}));
    // The list is its own source, so the added elements must be limited to those present at the
    // start and must survive a growth of the storage. The count goes from 1 to 2 and then to 4.
    list.AddRange(list);
    list.AddRange(list);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 2, 2, 2}));
    list.RemoveRange(1, 2);
    EXPECT_EQ(list.get_Count(), 2);
    EXPECT_EQ(list.IndexOf(2), 0);
    EXPECT_EQ(list.IndexOf(3), -1);
}

TEST(List, SortIsStable) {
    List<std::pair<int, char>> list{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
    // Compares the numbers alone, so elements with equal numbers show whether their order was
    // kept: e, then b before d, then a before c.
    list.Sort([](const auto& x, const auto& y) { return x.first < y.first; });
    std::string order;
    for (const auto& item : list) {
        order.push_back(item.second);
    }
    EXPECT_EQ(order, "ebdac");
}

TEST(List, ChangingTheListDuringEnumerationRaisesAtTheNextStep) {
    struct Case {
        const char* name;
        void (*change)(List<int>&);
    };
    // Set is here because it counts as a change even though the length stays the same.
    const Case cases[] = {
        {"Add", [](List<int>& l) { l.Add(9); }},          {"RemoveAt", [](List<int>& l) { l.RemoveAt(0); }},
        {"Insert", [](List<int>& l) { l.Insert(0, 9); }}, {"Set", [](List<int>& l) { l.Set(0, 9); }},
        {"Clear", [](List<int>& l) { l.Clear(); }},       {"Sort", [](List<int>& l) { l.Sort(); }},
    };
    for (const Case& c : cases) {
        for (int changeAt : {0, 2}) {  // 2 is the last element: the final step still checks
            List<int> list{1, 2, 3};
            int visited = 0;
            auto run = [&] {
                for (int value : list) {
                    (void)value;
                    // The old value is compared and then raised, so the count includes the element
                    // at which the change happens.
                    if (visited++ == changeAt) {
                        c.change(list);
                    }
                }
            };
            EXPECT_THROW(run(), InvalidOperationError) << c.name << " at " << changeAt;
            // The loop body finishes and the advance raises, so no further element is seen after
            // the change.
            EXPECT_EQ(visited, changeAt + 1) << c.name;
        }
    }

    List<int> list{1, 2, 3};
    for (int& value : list) {
        value *= 10;  // writing through the element is not a change of the list
    }
    EXPECT_EQ(Items(list), (std::vector<int>{10, 20, 30}));
}

}  // namespace
}  // namespace engine
