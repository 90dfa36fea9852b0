// Identifiers: the 36-character text with version and variant digits, and no repeats across threads.
#include "engine/base/Guid.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Checks identifiers purely through their text form, since that is what can be compared by
// position and collected in a set. The default value is all zeros, while NewGuid gives
// random-style text and must be callable from several threads at once.
TEST(Guid, TextShape) {
    EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
    for (int i = 0; i < 100; ++i) {
        const std::string text = Guid::NewGuid().ToString();
        ASSERT_EQ(text.size(), 36u);
        for (size_t k = 0; k < text.size(); ++k) {
            // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23.
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                ASSERT_EQ(text[k], '-') << text;
            } else {
                ASSERT_NE(std::string("0123456789abcdef").find(text[k]), std::string::npos) << text;
            }
        }
        // Index 14 opens the third group and holds the version digit. Index 19 opens the fourth,
        // whose top bits 10 allow just 8, 9, a and b.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    }
}

TEST(Guid, NoRepeatsAcrossThreads) {
    std::mutex mutex;
    std::set<std::string> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                const std::string text = Guid::NewGuid().ToString();
                // The lock is taken after NewGuid, so the generator itself runs concurrently.
                std::lock_guard<std::mutex> lock(mutex);
                seen.insert(text);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace engine
