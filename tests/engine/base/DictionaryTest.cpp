// Dictionary: the runtime's enumeration order after removals, its errors, and enumeration checks.
#include "engine/base/Dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Collects a dictionary's keys in enumeration order, which lets the tests compare slot order with
// a plain vector. Entries sit in numbered slots, removal frees a slot, and a later Add fills the
// slot freed last before a new one is appended. The tests follow that order through removals,
// growth and clearing, then cover lookups that fail and changes made while a loop is running.
template <typename K, typename V>
std::vector<K> KeysOf(const Dictionary<K, V>& d) {
    std::vector<K> keys;
    for (const auto& key : d.Keys()) {
        keys.push_back(key);
    }
    return keys;
}

TEST(Dictionary, ReAddedKeysTakeTheMostRecentlyFreedSlots) {
    Dictionary<std::string, int> d;
    for (const char* key : {"a", "b", "c", "d"}) {
        d.Add(key, 0);
    }
    // Slots 1 and then 3 become free. The last one freed is reused first, so e goes to slot 3 and
    // f to slot 1.
    d.Remove("b");
    d.Remove("d");
    d.Add("e", 0);
    d.Add("f", 0);
    EXPECT_EQ(KeysOf(d), (std::vector<std::string>{"a", "f", "c", "e"}));

    d.Set("c", 5);  // replacing keeps the slot
    d.Set("g", 6);  // a new key with no free slot goes last
    EXPECT_EQ(KeysOf(d), (std::vector<std::string>{"a", "f", "c", "e", "g"}));
    EXPECT_EQ(d.Get("c"), 5);

    // Clear also forgets freed slots, so filling starts again from the front.
    d.Clear();
    d.Add("z", 1);
    d.Add("y", 2);
    EXPECT_EQ(KeysOf(d), (std::vector<std::string>{"z", "y"}));
}

TEST(Dictionary, GrowingKeepsSlotOrder) {
    Dictionary<int, int> d;
    for (int i = 0; i < 10; ++i) {
        d.Add(i, i * i);
    }
    d.Remove(2);
    d.Remove(7);
    // Key 100 takes slot 7, freed last, and 101 takes slot 2; with no free slot left, 102 is
    // appended as slot 10.
    d.Add(100, 0);
    d.Add(101, 0);
    d.Add(102, 0);
    for (int i = 200; i < 240; ++i) {  // several rehashes
        d.Add(i, 0);
        d.Remove(i);
    }
    std::vector<int> expected = {0, 1, 101, 3, 4, 5, 6, 100, 8, 9, 102};
    EXPECT_EQ(KeysOf(d), expected);
    EXPECT_EQ(d.get_Count(), 11);
    EXPECT_EQ(d.Get(9), 81);
}

TEST(Dictionary, MissingAndDuplicateKeysRaise) {
    Dictionary<std::string, int> d;
    d.Add("key", 1);
    EXPECT_THROW(d.Add("key", 2), ArgumentError);
    EXPECT_EQ(d.Get("key"), 1);
    EXPECT_EQ(d.get_Count(), 1);
    EXPECT_THROW(d.Get("other"), KeyNotFoundError);
    int value = 7;
    EXPECT_FALSE(d.TryGetValue("other", value));
    // A failed lookup leaves the output variable as it was.
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(d.TryGetValue("key", value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(d.Find("other"), nullptr);
    EXPECT_FALSE(d.Remove("other"));
    EXPECT_TRUE(d.Remove("key"));
    EXPECT_FALSE(d.ContainsKey("key"));
    EXPECT_THROW(d.Get("key"), KeyNotFoundError);
    Dictionary<int, int> empty;
    EXPECT_FALSE(empty.Remove(1));
}

TEST(Dictionary, ChangingTheDictionaryDuringEnumerationRaises) {
    using D = Dictionary<int, int>;
    struct Case {
        const char* name;
        void (*change)(D&);
        bool raises;
    };
    const Case cases[] = {
        {"Add", [](D& d) { d.Add(9, 0); }, true},
        {"Remove", [](D& d) { d.Remove(1); }, true},
        {"Set existing", [](D& d) { d.Set(1, 5); }, true},
        {"Clear", [](D& d) { d.Clear(); }, true},
        {"Remove missing", [](D& d) { d.Remove(42); }, false},
        {"Read", [](D& d) { (void)d.ContainsKey(1); }, false},
    };
    for (const Case& c : cases) {
        // Position 2 is the last of three entries, so the check must also fire when the loop steps
        // past the end.
        for (int changeAt : {0, 2}) {
            D d;
            d.Add(1, 1);
            d.Add(2, 2);
            d.Add(3, 3);
            int visited = 0;
            auto run = [&] {
                for (auto [key, value] : d) {
                    (void)key;
                    // Writing through the bound value reaches the stored entry and does not count
                    // as a change, hence 3 becomes 13.
                    value += 10;
                    if (visited++ == changeAt) {
                        c.change(d);
                    }
                }
            };
            if (c.raises) {
                EXPECT_THROW(run(), InvalidOperationError) << c.name << " at " << changeAt;
                // The error comes from the step after the change, so the entry being visited is
                // still finished.
                EXPECT_EQ(visited, changeAt + 1) << c.name;
            } else {
                EXPECT_NO_THROW(run()) << c.name;
                EXPECT_EQ(d.Get(3), 13) << c.name;
            }
        }
    }

    D d;
    d.Add(1, 1);
    d.Add(2, 2);
    EXPECT_THROW(
        {
            for (int key : d.Keys()) {
                d.Remove(key);
            }
        },
        InvalidOperationError);
    int sum = 0;
    for (int& value : d.Values()) {
        sum += value;
    }
    // Key 1 was removed before the error was raised, so only the value 2 is left to sum.
    EXPECT_EQ(sum, 2);
}

}  // namespace
}  // namespace engine
