// The system random source: sizes, and bytes that differ between calls and between threads.
#include "engine/base/SecureRandom.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(SecureRandom, FreshBytesOfTheAskedSize) {
    EXPECT_TRUE(SecureRandom::Bytes(0).empty());
    EXPECT_EQ(SecureRandom::Bytes(1000).size(), 1000u);
    std::set<std::vector<uint8_t>> seen;
    for (int i = 0; i < 50; ++i) {
        seen.insert(SecureRandom::Bytes(16));
    }
    EXPECT_EQ(seen.size(), 50u);
    // 4096 bytes of a sound source hold every byte value with overwhelming odds.
    std::set<uint8_t> values;
    for (uint8_t b : SecureRandom::Bytes(4096)) {
        values.insert(b);
    }
    EXPECT_EQ(values.size(), 256u);
}

TEST(SecureRandom, ThreadsGetDifferentBytes) {
    std::vector<std::vector<uint8_t>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&result] { result = SecureRandom::Bytes(16); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const std::set<std::vector<uint8_t>> distinct(results.begin(), results.end());
    EXPECT_EQ(distinct.size(), results.size());
}

}  // namespace
}  // namespace engine
