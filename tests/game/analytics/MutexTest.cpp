// Mutex kinds and the holder that releases once.
#include "game/analytics/Mutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace game {
namespace {

// Checks Mutex through its return values, since a refused lock or unlock answers false and does
// not block. The default kind refuses a relock by its owner and an unlock by another thread, kind
// 1 counts nested locks, and ScopedLock gives back only what it took.
TEST(Mutex, ErrorCheckingKindRefusesRelockAndForeignUnlock) {
    Mutex mutex;
    ASSERT_TRUE(mutex.Lock());
    EXPECT_FALSE(mutex.Lock());
    bool foreign = true;
    std::thread other([&] { foreign = mutex.Unlock(); });
    // Joining first makes it valid to read foreign here.
    other.join();
    EXPECT_FALSE(foreign);
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());
}

TEST(Mutex, RecursiveKindNests) {
    Mutex mutex(1);
    ASSERT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());
}

TEST(ScopedLock, ReleasesOnceAndOnlyWhatItTook) {
    Mutex mutex;
    {
        ScopedLock outer(mutex);
        EXPECT_TRUE(outer.Owns());
        {
            ScopedLock inner(mutex);  // owner relock: not taken, so not released either
            EXPECT_FALSE(inner.Owns());
        }
        EXPECT_FALSE(mutex.Lock());  // still held by outer
        outer.Unlock();
        outer.Unlock();
        EXPECT_FALSE(outer.Owns());
        // Succeeds only because outer has really let go.
        EXPECT_TRUE(mutex.Lock());
        mutex.Unlock();
    }
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Unlock());
}

}  // namespace
}  // namespace game
