// Threads: names, joining, sleeping through the clock, and the end of the process on an escaping
// exception after the runtime's event ran on the failing thread.
#include "engine/base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/Runtime.h"
#include "engine/base/ScriptedClock.h"

namespace engine {
namespace {

// Starts real threads and checks what the starter and the body each see, then lets one fail in a
// child process. A thread object owns its running body: it must be joined once, either by Join or
// by its destructor or an assignment over it. Results written by a body are read after the join,
// which is what makes plain captured variables usable here.
TEST(Thread, RunsTheBodyUnderItsName) {
    std::string seenName;
    Thread worker = Thread::Start("ntp-query", [&] { seenName = Thread::CurrentName(); });
    EXPECT_EQ(worker.get_Name(), "ntp-query");
    worker.Join();
    EXPECT_EQ(seenName, "ntp-query");
    EXPECT_FALSE(worker.get_IsJoinable());
    EXPECT_THROW(worker.Join(), InvalidOperationError);
    EXPECT_EQ(Thread::CurrentName(), "");
    EXPECT_THROW(Thread::Start("empty", {}), ArgumentNullError);
}

TEST(Thread, DestructorAndAssignmentJoin) {
    // Atomic because "b" is started before the assignment joins "a", so both bodies may run at the
    // same time.
    std::atomic<int> finished{0};
    {
        Thread first = Thread::Start("a", [&] { ++finished; });
        first = Thread::Start("b", [&] { ++finished; });  // joins "a" before taking "b"
        EXPECT_EQ(first.get_Name(), "b");
    }
    // The inner scope has ended, so the destructor has waited for "b"; without that wait the count
    // could still be 1.
    EXPECT_EQ(finished.load(), 2);
}

TEST(Thread, SleepGoesThroughTheClock) {
    ScriptedClock clock;
    Clock::ScopedSource scoped(clock);
    Thread::Sleep(1500);
    // 1500 ms is 1,500,000 µs on the scripted clock, which starts at 0 and advances by the time
    // slept.
    EXPECT_EQ(clock.MonotonicMicros(), 1'500'000);
    EXPECT_THROW(Thread::Sleep(-1), ArgumentOutOfRangeError);
}

void FailInWorker() {
    // EXPECT_DEATH matches what the dying process writes to stderr, so the log must go there.
    Log::set_StderrEnabled(true);
    // The handler logs both the name it was handed and the name of the thread it runs on; the two
    // agree only if the event is raised on the failing thread.
    Runtime::UnhandledException().Add(MakeDelegate([](const UnhandledExceptionInfo& info) {
        Log::Write(LogType::Log, "handler saw " + info.typeName + " \"" + info.message + "\" on " +
                                     info.threadName + " current=" + Thread::CurrentName());
    }));
    Thread worker = Thread::Start("worker-7", [] { throw InvalidOperationError("queue corrupted"); });
    // Keeps this function from returning before the worker fails; a death test whose statement
    // returns is a failure.
    worker.Join();
}

TEST(ThreadDeathTest, EscapingExceptionRaisesTheEventOnThatThreadThenEndsTheProcess) {
    // This style runs the test binary again for the child instead of only forking, which suits a
    // statement that starts threads. The handler added in FailInWorker therefore stays out of this
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text spans two lines, so it also fixes the order: the handler's line comes
    // before the final report.
    EXPECT_DEATH(
        FailInWorker(),
        "handler saw InvalidOperationError \"queue corrupted\" on worker-7 current=worker-7\n"
        "Exception: Runtime::FailUnhandled: InvalidOperationError in thread \"worker-7\": queue corrupted");
}

}  // namespace
}  // namespace engine
