// Monitors: re-entry, ownership errors, and wait and pulse handing control between threads.
#include "engine/base/Monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/ScopedLock.h"

namespace engine {
namespace {

// Exercises the monitor's ownership rules from one thread and its hand-over between several. This
// helper asks whether another thread could get in: it tries without blocking on a fresh thread,
// leaves at once if it succeeded, and is joined before the flag is read, so a plain bool is
// enough. The waiting tests share ordinary variables that are touched only while the monitor is
// held, and each wait sits in a loop over its condition because a wake-up alone proves nothing
// about that condition.
bool OtherThreadCanEnter(Monitor& monitor) {
    bool entered = false;
    std::thread([&] {
        entered = monitor.TryEnter();
        if (entered) {
            monitor.Exit();
        }
    }).join();
    return entered;
}

TEST(Monitor, ReentryNeedsAsManyExits) {
    Monitor monitor;
    monitor.Enter();
    monitor.Enter();
    EXPECT_TRUE(monitor.IsEntered());
    monitor.Exit();
    EXPECT_FALSE(OtherThreadCanEnter(monitor));
    monitor.Exit();
    EXPECT_FALSE(monitor.IsEntered());
    EXPECT_TRUE(OtherThreadCanEnter(monitor));
    {
        ScopedLock held(monitor);
        EXPECT_FALSE(OtherThreadCanEnter(monitor));
    }
    EXPECT_TRUE(OtherThreadCanEnter(monitor));
}

TEST(Monitor, UseWithoutHoldingRaises) {
    Monitor monitor;
    EXPECT_THROW(monitor.Exit(), InvalidOperationError);
    EXPECT_THROW(monitor.Wait(0), InvalidOperationError);
    EXPECT_THROW(monitor.Pulse(), InvalidOperationError);
    EXPECT_THROW(monitor.PulseAll(), InvalidOperationError);
    monitor.Enter();
    bool raised = false;
    std::thread([&] {
        try {
            monitor.Exit();
        } catch (const InvalidOperationError&) {
            raised = true;
        }
    }).join();
    EXPECT_TRUE(raised);
    monitor.Exit();
}

TEST(Monitor, WaitReleasesEveryLevelUntilPulsed) {
    Monitor monitor;
    bool ready = false;
    bool done = false;
    int32_t depthAfterWait = 0;
    std::thread worker([&] {
        monitor.Enter();
        monitor.Enter();
        ready = true;
        monitor.PulseAll();
        // If the main thread has already set done before this check, no wait happens, so a pulse
        // sent too early cannot strand the worker.
        while (!done) {
            monitor.Wait();
        }
        // Still held twice: one exit leaves it held.
        monitor.Exit();
        // At depth two, one exit leaves the monitor held and records 2. A wait that restored a
        // single level would record 1.
        depthAfterWait = monitor.IsEntered() ? 2 : 1;
        monitor.Exit();
    });
    monitor.Enter();
    while (!ready) {
        monitor.Wait();
    }
    done = true;  // the worker is waiting (it released both levels so we could enter)
    monitor.Pulse();
    monitor.Exit();
    worker.join();
    EXPECT_EQ(depthAfterWait, 2);
}

TEST(Monitor, TimedOutWaitHoldsTheMonitorAgainAndPulsesAreNotKept) {
    Monitor monitor;
    monitor.Enter();
    monitor.Pulse();  // nobody waits: lost
    // With a zero timeout a remembered pulse would make this return true, so false shows that the
    // earlier one was dropped.
    EXPECT_FALSE(monitor.Wait(0));
    EXPECT_TRUE(monitor.IsEntered());
    EXPECT_THROW(monitor.Wait(-2), ArgumentOutOfRangeError);
    monitor.Exit();
}

TEST(Monitor, PulseAllWakesEveryWaiter) {
    Monitor monitor;
    int32_t waiting = 0;
    bool released = false;
    std::atomic<int32_t> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            ScopedLock held(monitor);
            ++waiting;
            // The main thread waits on the same monitor for the count to reach three, so each
            // arrival must wake it. Workers woken by this find released still false and wait
            // again.
            monitor.PulseAll();
            while (!released) {
                monitor.Wait();
            }
            ++woken;
        });
    }
    {
        ScopedLock held(monitor);
        while (waiting < 3) {
            monitor.Wait();
        }
        released = true;
        monitor.PulseAll();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(woken.load(), 3);
}

}  // namespace
}  // namespace engine
