// SortedDictionary: ordinal key order, the dictionary's errors, and enumeration checks.
#include "engine/base/SortedDictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Covers ordering, key errors and changes during enumeration. Text keys follow UTF-16 order, in
// which U+10000 begins with the unit D800 and so comes before U+E000, although its UTF-8 bytes
// compare greater. A custom comparer reverses the integer keys in the second half.
TEST(SortedDictionary, StringKeysEnumerateInOrdinalOrder) {
    SortedDictionary<std::string, int> d;
    const std::string privateUse = "\xEE\x80\x80";         // U+E000
    const std::string supplementary = "\xF0\x90\x80\x80";  // U+10000
    for (const std::string& key : {std::string("b"), privateUse, std::string("a"), supplementary,
                                   std::string("B"), std::string("ab")}) {
        d.Add(key, 0);
    }
    std::vector<std::string> keys;
    for (const auto& key : d.Keys()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", supplementary, privateUse}));

    SortedDictionary<int, int, std::greater<int>> descending;
    for (int k : {2, 9, 4}) {
        descending.Set(k, k);
    }
    std::vector<int> values;
    for (int v : descending.Values()) {
        values.push_back(v);
    }
    EXPECT_EQ(values, (std::vector<int>{9, 4, 2}));
}

TEST(SortedDictionary, MissingAndDuplicateKeysRaise) {
    SortedDictionary<std::string, int> d;
    d.Add("k", 1);
    // The failed Add must leave the stored 1 in place, whereas Set below overwrites it.
    EXPECT_THROW(d.Add("k", 2), ArgumentError);
    EXPECT_EQ(d.Get("k"), 1);
    d.Set("k", 3);
    EXPECT_EQ(d.Get("k"), 3);
    EXPECT_THROW(d.Get("x"), KeyNotFoundError);
    int value = 7;
    EXPECT_FALSE(d.TryGetValue("x", value));
    // A miss leaves the caller's variable untouched.
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(d.Remove("x"));
    EXPECT_TRUE(d.Remove("k"));
    EXPECT_EQ(d.get_Count(), 0);
}

TEST(SortedDictionary, ChangingTheDictionaryDuringEnumerationRaises) {
    SortedDictionary<int, int> d;
    for (int k : {1, 2, 3}) {
        d.Add(k, k);
    }
    int visited = 0;
    // The removal itself succeeds and the error comes when the loop tries to move on, so exactly
    // one entry is visited. The enumeration therefore must not touch the erased node before it
    // checks for changes.
    EXPECT_THROW(
        {
            for (auto [key, value] : d) {
                (void)value;
                ++visited;
                d.Remove(key);  // erases the node the enumeration stands on
            }
        },
        InvalidOperationError);
    EXPECT_EQ(visited, 1);
    EXPECT_THROW(
        {
            for (auto [key, value] : d) {
                (void)key;
                (void)value;
                // Key 10 is new, so this changes the structure and stops the loop as well.
                d.Set(10, 0);
            }
        },
        InvalidOperationError);
    // The bound value refers to the stored one, so assigning it updates the dictionary, 3 becoming
    // 300, and does not count as a structural change.
    for (auto [key, value] : d) {
        value = key * 100;
    }
    EXPECT_EQ(d.Get(3), 300);
}

}  // namespace
}  // namespace engine
