// The dispatcher: completion order, failure flags, throwing completions and jobs started mid-pump.
#include "game/core/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Exception.h"
#include "tests/support/LogCapture.h"

namespace game {
namespace {

// Bounded: a finished job's completion is queued right after its work returns.
bool WaitForPending(int32_t count) {
    for (int i = 0; i < 2'000'000 && MainThreadDispatcher::get_PendingCount() < count; ++i) {
        std::this_thread::yield();
    }
    // The count is read again after the loop, so running out of turns gives false and a completion
    // that arrived on the last turn still counts.
    return MainThreadDispatcher::get_PendingCount() >= count;
}

TEST(MainThreadDispatcherTest, TheLastFinishedJobCompletesFirstAndEachOnce) {
    std::vector<std::string> order;
    MainThreadDispatcher::Pump();
    MainThreadDispatcher::Pump();  // nothing queued: nothing runs
    EXPECT_TRUE(order.empty());

    MainThreadDispatcher::RunAsync(
        [] {}, [&order](bool failed) { order.push_back(failed ? "first failed" : "first"); });
    // Waiting here before starting the second job fixes which one finishes last; without it the
    // expected order would depend on thread timing.
    ASSERT_TRUE(WaitForPending(1));
    MainThreadDispatcher::RunAsync([] {}, [&order](bool) { order.push_back("second"); });
    ASSERT_TRUE(WaitForPending(2));
    MainThreadDispatcher::Pump();
    // The second pump shows that a completion leaves the queue when it is run, since the order
    // list must not grow.
    MainThreadDispatcher::Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

TEST(MainThreadDispatcherTest, AFailedJobStillCompletesWithItsFailureFlag) {
    // The capture is set up before the job starts, because the failure may be logged on the worker
    // thread at any time after that.
    engine::test::LogCapture log;
    bool completed = false;
    bool sawFailure = false;
    // The exception stays on the worker: it becomes the flag handed to the completion and one log
    // entry, and is not thrown out of Pump.
    MainThreadDispatcher::RunAsync([] { throw engine::IOError("disk gone"); },
                                   [&](bool failed) {
                                       completed = true;
                                       sawFailure = failed;
                                   });
    ASSERT_TRUE(WaitForPending(1));
    MainThreadDispatcher::Pump();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(sawFailure);
    EXPECT_EQ(log.Expect(engine::LogType::Exception, "MainThreadDispatcher::RunAsync: IOError: disk gone"),
              1);
}

TEST(MainThreadDispatcherTest, AThrowingCompletionIsLoggedAndTheOthersStillRun) {
    engine::test::LogCapture log;
    std::vector<std::string> order;
    MainThreadDispatcher::RunAsync([] {}, [&order](bool) { order.push_back("older"); });
    ASSERT_TRUE(WaitForPending(1));
    // This completion is queued last and so runs first. That is what makes the check meaningful:
    // the older one can only run if the loop carries on after the throw.
    MainThreadDispatcher::RunAsync([] {},
                                   [](bool) { throw engine::InvalidOperationError("completion broke"); });
    ASSERT_TRUE(WaitForPending(2));
    MainThreadDispatcher::Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"older"}));
    EXPECT_EQ(log.Expect(engine::LogType::Exception, "MainThreadDispatcher::Pump: InvalidOperationError"), 1);
    MainThreadDispatcher::Pump();
    EXPECT_EQ(order.size(), 1u);  // neither runs again
}

TEST(MainThreadDispatcherTest, AJobStartedByACompletionCompletesAtTheNextPump) {
    std::vector<std::string> order;
    MainThreadDispatcher::RunAsync([] {},
                                   [&order](bool) {
                                       order.push_back("outer");
                                       MainThreadDispatcher::RunAsync(
                                           [] {}, [&order](bool) { order.push_back("inner"); });
                                       // The inner completion must be queued while the outer Pump
                                       // is still running. Without this wait it might arrive late,
                                       // and the test could pass even if Pump took up new entries.
                                       ASSERT_TRUE(WaitForPending(1));
                                   });
    ASSERT_TRUE(WaitForPending(1));
    MainThreadDispatcher::Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"outer"}));
    MainThreadDispatcher::Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner"}));
}

}  // namespace
}  // namespace game
