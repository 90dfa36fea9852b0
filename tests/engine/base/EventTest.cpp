// Event: snapshot invocation, last-equal removal and concurrent subscription.
#include "engine/base/Event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Logs one letter per call, so a test can read both which handlers ran and in what order. Invoke
// works on the list as it stood when the call began; handlers added or removed meanwhile count
// from the next call. Add and Remove may also run on several threads at once.
struct Recorder {
    std::string log;
    void A(int) { log += "A"; }
    void B(int) { log += "B"; }
};

TEST(Event, AHandlerMayRemoveItselfWhileRunning) {
    Event<int> event;
    std::string log;
    // Declared before it is assigned, so the lambda can refer to the delegate that holds it.
    Delegate<void(int)> self;
    self = MakeDelegate<void(int)>([&](int) {
        log += "S";
        event.Remove(self);
    });
    event.Add(MakeDelegate([&](int) { log += "1"; }));
    event.Add(self);
    event.Add(MakeDelegate([&](int) { log += "2"; }));
    event.Invoke(0);
    event.Invoke(0);
    // The first call logs 1S2, since the removal does not disturb the running call; the second
    // logs 12.
    EXPECT_EQ(log, "1S212");
    EXPECT_EQ(event.get_Count(), 2);
}

TEST(Event, HandlersAddedWhileRunningWaitForTheNextCall) {
    Event<int> event;
    std::string log;
    event.Add(MakeDelegate([&](int) {
        log += "x";
        event.Add(MakeDelegate([&](int) { log += "y"; }));
    }));
    event.Invoke(0);
    EXPECT_EQ(log, "x");
    event.Invoke(0);
    // The second call runs x and the y added by the first, then leaves another y for later.
    EXPECT_EQ(log, "xxy");
}

TEST(Event, RemoveTakesTheLastEqualEntry) {
    Event<int> event;
    Recorder r;
    const auto a = MakeDelegate(&r, &Recorder::A);
    event.Add(a);
    event.Add(MakeDelegate(&r, &Recorder::B));
    event.Add(MakeDelegate(&r, &Recorder::A));
    EXPECT_TRUE(event.Remove(a));
    event.Invoke(0);
    // The third entry went, leaving A before B; removing the first match would have given BA.
    EXPECT_EQ(r.log, "AB");
    EXPECT_TRUE(event.Remove(MakeDelegate(&r, &Recorder::A)));
    EXPECT_FALSE(event.Remove(a));
    EXPECT_EQ(event.get_Count(), 1);
    event.Add(Delegate<void(int)>());  // a null handler is ignored
    EXPECT_EQ(event.get_Count(), 1);
}

TEST(Event, AThrowingHandlerStopsTheCall) {
    Event<int> event;
    std::string log;
    event.Add(MakeDelegate([&](int) { throw std::runtime_error("boom"); }));
    event.Add(MakeDelegate([&](int) { log += "later"; }));
    // The exception reaches the caller, and handlers after the one that threw are skipped.
    EXPECT_THROW(event.Invoke(0), std::runtime_error);
    EXPECT_EQ(log, "");
}

TEST(Event, SubscriptionsFromSeveralThreadsAreNotLost) {
    Event<int> event;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&event] {
            for (int i = 0; i < 500; ++i) {
                // Each creation has its own identity, so a thread removes its own entry and not
                // one added by another thread.
                const auto handler = MakeDelegate([](int) {});
                event.Add(handler);
                event.Invoke(i);
                EXPECT_TRUE(event.Remove(handler));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(event.get_Count(), 0);
}

}  // namespace
}  // namespace engine
