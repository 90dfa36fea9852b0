// The error-checking mutex reports an owner's relock and foreign unlocks, and ScopedLock records whether
// it took the lock.
#include "engine/base/ErrorCheckMutex.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Mutex.h"
#include "engine/base/ScopedLock.h"

namespace engine {
namespace {

// Checks who may take and release a lock, using short-lived threads as the second party. Each
// thread is joined before its result is read, and the result starts with the opposite of the
// expected value, so a thread that wrote nothing would fail the test.
TEST(ErrorCheckMutex, OwnerRelockFailsAndScopedLockSaysSo) {
    ErrorCheckMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    EXPECT_FALSE(mutex.Lock());
    {
        ScopedLock inner(mutex);
        EXPECT_FALSE(inner.get_Locked());
    }  // must not release the outer hold
    bool otherTookIt = true;
    // If the inner scope had released the mutex, this thread could take it.
    std::thread([&] { otherTookIt = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherTookIt);
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());
}

TEST(ErrorCheckMutex, OnlyTheOwnerUnlocks) {
    ErrorCheckMutex mutex;
    ScopedLock held(mutex);
    ASSERT_TRUE(held.get_Locked());
    bool foreignUnlock = true;
    std::thread([&] { foreignUnlock = mutex.Unlock(); }).join();
    EXPECT_FALSE(foreignUnlock);
    // Releasing early also clears the locked flag, so the destructor has nothing left to unlock.
    held.Unlock();
    EXPECT_FALSE(held.get_Locked());
    bool otherTookIt = false;
    std::thread([&] {
        otherTookIt = mutex.TryLock();
        mutex.Unlock();
    }).join();
    EXPECT_TRUE(otherTookIt);
}

TEST(ErrorCheckMutex, ScopedLockOverAPlainMutex) {
    Mutex mutex;
    {
        ScopedLock held(mutex);
        EXPECT_TRUE(held.get_Locked());
        bool otherTookIt = true;
        std::thread([&] { otherTookIt = mutex.TryLock(); }).join();
        EXPECT_FALSE(otherTookIt);
    }
    // This succeeds only if leaving the scope released the mutex.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

}  // namespace
}  // namespace engine
