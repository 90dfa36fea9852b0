// ThreadIf: start, restart, self-deletion, callback slots; condition waits and their deadlines.
#include "game/analytics/ThreadIf.h"

#include <gtest/gtest.h>

#include <atomic>

#include "game/analytics/Condition.h"

namespace game {
namespace {

using VarkelUtil::ThreadIf;

// A body that holds until released, so the test decides when the thread ends.
struct Gate {
    // Guards `open`. `runs` is atomic instead, because the test reads it without taking this lock.
    Mutex mutex;
    Condition condition;
    bool open = false;
    std::atomic<int> runs{0};
    // Counts the run before it waits, so `runs` tells how many bodies began. `open` never goes
    // back to false, so a body that arrives after the release passes straight through.
    void Pass() {
        ScopedLock hold(mutex);
        ++runs;
        // The flag decides, not the wake-up: a wait can return without a notification, and a
        // release that came before the wait sends no second one.
        while (!open) {
            ConditionWait(condition, mutex, 0);
        }
    }
    void Release() {
        ScopedLock hold(mutex);
        open = true;
        condition.NotifyAll();
    }
};

class GatedThread : public ThreadIf {
public:
    explicit GatedThread(Gate& g) : gate(g) {}
    // Joins here and not only in the base: `Run` is virtual and uses `gate`, so the thread must
    // end while this part of the object still exists.
    ~GatedThread() override { Join(); }
    void Run() override { gate.Pass(); }
    Gate& gate;
};

TEST(ThreadIf, StartsOnceUntilTheBodyReturnsThenAgain) {
    Gate gate;
    GatedThread thread(gate);
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.IsRunning());
    // The first body cannot get past the closed gate, so this refusal does not depend on timing.
    EXPECT_FALSE(thread.Start());
    gate.Release();
    while (thread.IsRunning()) {
        ThreadIf::SleepMs(1);
    }
    ASSERT_TRUE(thread.Start());  // the ended thread is joined and a new one begins
    while (thread.IsRunning()) {
        ThreadIf::SleepMs(1);
    }
    // Two and not three: the refused `Start` ran no body, and the second thread found the gate
    // still open.
    EXPECT_EQ(gate.runs.load(), 2);
}

TEST(ThreadIf, DestroyingTheOwnerWaitsForItsThread) {
    Gate gate;
    std::atomic<bool> finished{false};
    {
        class Finishing : public GatedThread {
        public:
            Finishing(Gate& g, std::atomic<bool>& f) : GatedThread(g), done(f) {}
            // Joins before `done` and this `Run` override go away. The base destructor then calls
            // `Join` again, so a repeated join has to be harmless.
            ~Finishing() override { Join(); }
            void Run() override {
                GatedThread::Run();
                done = true;
            }
            std::atomic<bool>& done;
        } thread(gate, finished);
        ASSERT_TRUE(thread.Start());
        // The body may not have set `finished` yet when the block ends. Only the join in the
        // destructor makes the check below certain.
        gate.Release();
    }
    EXPECT_TRUE(finished.load());
}

struct Slots {
    void* seen[ThreadIf::kArgumentSlots] = {};
    // Set after `seen` is filled, so a reader that has seen true may read the plain array without
    // a lock.
    std::atomic<bool> done{false};
};

void RecordSlots(void** arguments) {
    auto* slots = static_cast<Slots*>(arguments[0]);
    for (int i = 0; i < ThreadIf::kArgumentSlots; ++i) {
        slots->seen[i] = arguments[i];
    }
    slots->done = true;
}

TEST(ThreadIf, SelfDeletingCallbackThreadGetsItsFiveSlots) {
    Slots slots;
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    // Nothing here deletes the object, and after `Start` the pointer may dangle. The loop below
    // therefore polls `slots.done`, which the test owns, and not `IsRunning`.
    auto* thread = new ThreadIf(true, &RecordSlots);
    thread->AddCallbackArg(&slots);
    thread->AddCallbackArg(&a);
    thread->AddCallbackArg(&b);
    thread->AddCallbackArg(&c);
    thread->AddCallbackArg(&d);
    thread->AddCallbackArg(&e);  // a sixth argument is dropped
    thread->Stop();
    ASSERT_TRUE(thread->Start());  // deletes itself when done; the leak checker would see otherwise
    while (!slots.done.load()) {
        ThreadIf::SleepMs(1);
    }
    void* const expected[] = {&slots, &a, &b, &c, &d};
    for (int i = 0; i < ThreadIf::kArgumentSlots; ++i) {
        EXPECT_EQ(slots.seen[i], expected[i]) << i;
    }
}

TEST(ThreadIf, StopOnlySetsTheFlag) {
    ThreadIf thread;
    EXPECT_FALSE(thread.StopRequested());
    thread.Stop();
    EXPECT_TRUE(thread.StopRequested());
    ASSERT_TRUE(thread.Start());  // no callback: the body returns at once
}

TEST(Condition, DeadlineCarriesMicrosecondsIntoSeconds) {
    struct Case {
        int64_t nowMicros;
        int64_t milliseconds;
        time_t seconds;
        long nanos;
    };
    // First row: 100.5 s plus 1500 ms is exactly 102 s, so the nanoseconds must carry over to 0.
    const Case cases[] = {
        {100 * 1000000LL + 500000, 1500, 102, 0},
        {100 * 1000000LL + 999999, 1, 101, 999000},
        {100 * 1000000LL, 999, 100, 999000000},
        {100 * 1000000LL + 1, 60000, 160, 1000},
    };
    for (const Case& c : cases) {
        const timespec deadline = ConditionDeadline(c.nowMicros, c.milliseconds);
        EXPECT_EQ(deadline.tv_sec, c.seconds) << c.milliseconds;
        EXPECT_EQ(deadline.tv_nsec, c.nanos) << c.milliseconds;
        EXPECT_LT(deadline.tv_nsec, 1000000000L);
    }
}

TEST(Condition, WaitEndsFalseAtItsDeadlineAndTrueWhenSignalled) {
    Mutex mutex;
    Condition condition;
    {
        ScopedLock hold(mutex);
        EXPECT_FALSE(ConditionWait(condition, mutex, 1));
    }
    {
        // Locked before the signaller exists, so its notification cannot come before the wait and
        // get lost.
        ScopedLock hold(mutex);
        // The signaller needs the mutex, which the wait gives up only once it is waiting.
        std::thread signaller([&] {
            ScopedLock inner(mutex);
            condition.NotifyOne();
        });
        EXPECT_TRUE(ConditionWait(condition, mutex, 60000));
        // Must come before the join: if the wait ended by itself, the signaller would still need
        // the mutex, and joining with it held would hang.
        hold.Unlock();
        signaller.join();
    }
    EXPECT_GT(NowMs(), 1600000000000LL);
}

}  // namespace
}  // namespace game
