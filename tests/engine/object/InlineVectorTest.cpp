// InlineVector against std::vector: the same items in the same order through growth past the inline
// room, erasures and removals anywhere, and handing the items to another list.
#include "engine/object/InlineVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace engine {
namespace {

template <uint32_t N>
void RunAgainstVector(uint32_t seed) {
    std::mt19937 random(seed);
    InlineVector<uint64_t, N> list;
    std::vector<uint64_t> model;
    for (int step = 0; step < 2000; ++step) {
        const uint32_t choice = random() % 11;
        if (choice < 5 || model.empty()) {
            // Few distinct values, so removals often take several at once.
            const uint64_t value = random() % 7;
            list.push_back(value);
            model.push_back(value);
        } else if (choice < 8) {
            const size_t at = random() % model.size();
            const uint64_t* next = list.erase(list.begin() + at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            ASSERT_EQ(next - list.begin(), static_cast<std::ptrdiff_t>(at));
        } else if (choice < 10) {
            const uint64_t value = random() % 7;
            list.Remove(value);
            std::erase(model, value);
        } else {
            // Out to another list and back, as a replaced transform hands its listeners on.
            InlineVector<uint64_t, N> moved;
            moved.TakeFrom(list);
            ASSERT_TRUE(list.empty());
            list.TakeFrom(moved);
            ASSERT_TRUE(moved.empty());
        }
        ASSERT_EQ(list.size(), model.size()) << "step " << step;
        ASSERT_EQ(list.empty(), model.empty());
        ASSERT_EQ(std::vector<uint64_t>(list.begin(), list.end()), model) << "step " << step;
        if (!model.empty()) {
            ASSERT_EQ(list.front(), model.front());
            ASSERT_EQ(list.back(), model.back());
            ASSERT_EQ(list[model.size() / 2], model[model.size() / 2]);
        }
    }
}

TEST(InlineVectorTest, KeepsAVectorsItemsAndOrderAcrossGrowthErasesAndRemovals) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        RunAgainstVector<1>(seed);
        RunAgainstVector<2>(seed);
        RunAgainstVector<3>(seed);
    }
}

}  // namespace
}  // namespace engine
