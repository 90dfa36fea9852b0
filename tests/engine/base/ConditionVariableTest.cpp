// Condition waits with wall-clock deadlines, read through the injectable clock.
#include "engine/base/ConditionVariable.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/ScriptedClock.h"

namespace engine {
namespace {

TEST(ConditionVariable, DeadlineAlreadyPassedTimesOutAtOnce) {
    ScriptedClock clock(1'000'000'000);
    Clock::ScopedSource scoped(clock);
    ConditionVariable condition;
    ErrorCheckMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    EXPECT_FALSE(ConditionWaitUntil(condition, mutex, 1'000'000'000));
    EXPECT_FALSE(ConditionWaitUntil(condition, mutex, 999'999'999));
    EXPECT_FALSE(mutex.Lock());  // still held by this thread after the wait
    EXPECT_TRUE(mutex.Unlock());
}

TEST(ConditionVariable, NotifiedWaitReturnsBeforeTheDeadline) {
    ScriptedClock clock(0);
    Clock::ScopedSource scoped(clock);
    ConditionVariable condition;
    Mutex mutex;
    bool signalled = false;
    bool timedOut = false;
    std::thread waiter([&] {
        mutex.Lock();
        while (!signalled && !timedOut) {
            // An hour from the scripted now: only the notification can end this wait in a test run.
            timedOut = !ConditionWaitUntil(condition, mutex, 3600LL * 1'000'000);
        }
        mutex.Unlock();
    });
    mutex.Lock();
    signalled = true;
    condition.NotifyAll();
    mutex.Unlock();
    waiter.join();
    EXPECT_FALSE(timedOut);
}

TEST(ConditionVariable, ZeroLengthWaitTimesOut) {
    ConditionVariable condition;
    Mutex mutex;
    mutex.Lock();
    EXPECT_FALSE(condition.WaitForMicros(mutex, 0));
    EXPECT_FALSE(condition.WaitForMicros(mutex, 1));  // nobody notifies
    mutex.Unlock();
}

}  // namespace
}  // namespace engine
