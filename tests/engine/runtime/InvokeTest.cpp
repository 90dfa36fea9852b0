// Delayed calls: due in scaled time, once, cancelled like coroutines, unknown methods refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/object/Reflector.h"
#include "tests/engine/runtime/RuntimeKit.h"

namespace engine::runtimetest {
namespace {

using Lines = std::vector<std::string>;
using InvokeTest = testkit::WorldTest;

// Test double whose methods cover the cases Invoke must tell apart: two that journal their name
// and frame, one that throws, and one that takes a parameter.
class Launcher : public MonoBehaviour {
    ENGINE_TYPE(Launcher, MonoBehaviour, "Test.Launcher")

public:
    void Fire() {
        CallJournal::Record(At("Fire"));
        if (onFire) {
            // Runs after the journal entry is written, so Fire stays recorded even when the
            // callback cancels calls or deactivates the object.
            onFire(*this);
        }
    }
    void Reload() { CallJournal::Record(At("Reload")); }
    void Jam() { throw InvalidOperationError("jammed"); }
    void Aim(float angle) { (void)angle; }

    void (*onFire)(Launcher&) = nullptr;

private:
    // The strings here are the names Invoke looks up. Aim is registered as well, so refusing it
    // depends on its parameter and not on a missing name.
    static void Reflect(Reflector<Launcher>& v) {
        v.method("Fire", &Launcher::Fire)
            .method("Reload", &Launcher::Reload)
            .method("Jam", &Launcher::Jam)
            .method("Aim", &Launcher::Aim);
    }
};

Ref<Launcher> MakeLauncher() {
    return GameObject::Create("Turret")->AddComponent<Launcher>();
}

// The number after @ is the frame of the call. With 0.05 s frames, 0.1 s is reached in frame 2; at
// half speed each frame adds only 0.025 s of scaled time, so the same delay takes four frames.
TEST_F(InvokeTest, ADelayedCallRunsOnceWhenItsScaledTimeIsDue) {
    const struct {
        const char* name;
        float seconds;
        float timeScale;
        Lines expected;
    } cases[] = {
        {"a tenth of a second", 0.1f, 1.0f, {"Fire@2"}},
        {"zero waits for the next frame", 0.0f, 1.0f, {"Fire@1"}},
        {"a negative delay too", -1.0f, 1.0f, {"Fire@1"}},
        {"half speed", 0.1f, 0.5f, {"Fire@4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own world, because the expected frame numbers count from its start.
        RestartWorld();
        Time::set_timeScale(c.timeScale);
        Ref<Launcher> launcher = MakeLauncher();
        launcher->Invoke("Fire", c.seconds);
        EXPECT_TRUE(launcher->IsInvoking("Fire"));
        EXPECT_FALSE(launcher->IsInvoking("Reload"));
        // Eight frames go well past the latest due frame, 4, so a call that wrongly repeated would
        // show up as an extra journal entry.
        world().RunFrames(8, 0.05);
        EXPECT_EQ(CallJournal::Take(), c.expected);
        EXPECT_FALSE(launcher->IsInvoking("Fire"));
    }
}

TEST_F(InvokeTest, ADelayBeyondTheClockNeverComes) {
    for (const float seconds : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(seconds);
        RestartWorld();
        // Moves the clock off zero first, so the huge delay is added to a time that is already
        // running.
        world().RunFrame(0.05);
        Ref<Launcher> launcher = MakeLauncher();
        launcher->Invoke("Fire", seconds);
        world().RunFrames(5, 0.05);
        EXPECT_TRUE(CallJournal::Take().empty());
        // The call was accepted and is still waiting; an empty journal alone would also fit a call
        // that had been dropped.
        EXPECT_TRUE(launcher->IsInvoking("Fire"));
    }
}

// Fire at 0.05 s comes in frame 1 although it was asked for second. Reload and the second Fire tie
// at 0.1 s, so they keep call order in frame 2. The two Fire calls also show that one method can
// wait more than once.
TEST_F(InvokeTest, CallsComeInDueOrder) {
    Ref<Launcher> launcher = MakeLauncher();
    launcher->Invoke("Reload", 0.1f);
    launcher->Invoke("Fire", 0.05f);
    launcher->Invoke("Fire", 0.1f);
    world().RunFrames(3, 0.05);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Fire@1", "Reload@2", "Fire@2"}));
}

// Each cancel happens after frame 1, while both calls are still waiting for frame 2. Disabling the
// behaviour is the contrast case: its calls still arrive.
TEST_F(InvokeTest, CancellingAndDeactivationDropTheCalls) {
    const struct {
        const char* name;
        void (*cancel)(Launcher&);
        Lines expected;
    } cases[] = {
        {"one method", [](Launcher& l) { l.CancelInvoke("Fire"); }, {"Reload@2"}},
        {"every method", [](Launcher& l) { l.CancelInvoke(); }, {}},
        {"deactivation", [](Launcher& l) { l.get_gameObject()->SetActive(false); }, {}},
        {"disabling does not", [](Launcher& l) { l.set_enabled(false); }, {"Fire@2", "Reload@2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        Ref<Launcher> launcher = MakeLauncher();
        launcher->Invoke("Fire", 0.1f);
        launcher->Invoke("Reload", 0.1f);
        world().RunFrame(0.05);
        c.cancel(*launcher);
        // Switching the object back on shows that calls dropped by deactivation do not return. In
        // the other cases the object is already active.
        launcher->get_gameObject()->SetActive(true);
        world().RunFrames(3, 0.05);
        EXPECT_EQ(CallJournal::Take(), c.expected);
    }
}

// Both calls are due in frame 2 and Fire was made first, so its callback acts on Reload while the
// pass that would run Reload is under way.
TEST_F(InvokeTest, ACallDueInTheSamePassIsDroppedWhenAnEarlierOneCancelsIt) {
    const struct {
        const char* name;
        void (*onFire)(Launcher&);
        Lines expected;
    } cases[] = {
        {"one method", [](Launcher& l) { l.CancelInvoke("Reload"); }, {"Fire@2"}},
        {"every method", [](Launcher& l) { l.CancelInvoke(); }, {"Fire@2"}},
        {"deactivated and back",
         [](Launcher& l) {
             // The object is active again by the time Reload's turn comes, so a check of the
             // active state at that moment would let it run. The drop has to take effect at
             // deactivation.
             l.get_gameObject()->SetActive(false);
             l.get_gameObject()->SetActive(true);
         },
         {"Fire@2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        Ref<Launcher> launcher = MakeLauncher();
        launcher->onFire = c.onFire;
        launcher->Invoke("Fire", 0.1f);
        launcher->Invoke("Reload", 0.1f);
        world().RunFrames(4, 0.05);
        EXPECT_EQ(CallJournal::Take(), c.expected);
        EXPECT_EQ(world().get_player().get_coroutines().get_invokeCount(), 0u);
    }
}

TEST_F(InvokeTest, BadCallsAreLoggedAndTheRestGoesOn) {
    Ref<Launcher> launcher = MakeLauncher();
    launcher->Invoke("Missing", 0.0f);
    launcher->Invoke("Aim", 0.0f);  // takes a parameter
    // Made before Fire with the same delay, so Fire@1 in the journal proves that an exception in
    // one call does not end the pass.
    launcher->Invoke("Jam", 0.0f);
    launcher->Invoke("Fire", 0.0f);
    Ref<Launcher> asleep = MakeLauncher();
    asleep->get_gameObject()->SetActive(false);
    asleep->Invoke("Fire", 0.0f);
    EXPECT_FALSE(asleep->IsInvoking("Fire"));
    world().RunFrame(0.05);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Fire@1"}));
    // The refusals are logged inside Invoke, in call order. Jam's exception comes last because it
    // is thrown only once the frame runs.
    EXPECT_EQ(
        TakeLog(),
        (Lines{"Error: MonoBehaviour::Invoke: 'Launcher' has no registered parameterless method 'Missing' "
               "(on 'Turret')",
               "Error: MonoBehaviour::Invoke: 'Launcher' has no registered parameterless method 'Aim' (on "
               "'Turret')",
               "Warning: MonoBehaviour::Invoke: 'Fire' not scheduled: the game object 'Turret' is inactive",
               "Exception: Launcher::Jam: InvalidOperationError: jammed (on 'Turret')"}));
}

// Notes its index in a shared list on each call; the first call cancels another counter's calls.
class Counter : public MonoBehaviour {
    ENGINE_TYPE(Counter, MonoBehaviour, "Test.Counter")

public:
    int32_t index = 0;
    Ref<Counter> cancels;
    // One list for all counters, so it records the order of calls across objects. It is static and
    // outlives a world, which is why the tests clear it around their use.
    static std::vector<int32_t>& Calls() {
        static std::vector<int32_t> calls;
        return calls;
    }
    void Tick() {
        Calls().push_back(index);
        if (cancels) {
            cancels->CancelInvoke();
            cancels = nullptr;
        }
    }

private:
    static void Reflect(Reflector<Counter>& v) { v.method("Tick", &Counter::Tick); }
};

// Each counter's index equals its position in the vector, so expected lists can be built from
// plain integers.
std::vector<Ref<Counter>> MakeCounters(int32_t count) {
    std::vector<Ref<Counter>> counters;
    for (int32_t i = 0; i < count; ++i) {
        counters.push_back(GameObject::Create("Counter")->AddComponent<Counter>());
        counters.back()->index = i;
    }
    return counters;
}

// Delays are 0.01, 0.02 or 0.03 s, all shorter than the single 0.05 s frame, so every call falls
// due in the same pass.
TEST_F(InvokeTest, ThirtyThousandCallsDueInOneFrameRunByDueTimeThenCallOrder) {
    constexpr int32_t kCounters = 100;
    constexpr int32_t kCalls = 30000;
    std::vector<Ref<Counter>> counters = MakeCounters(kCounters);
    // Counter 0's first call drops every call of counter 1 still waiting, due in this pass or not.
    counters[0]->cancels = counters[1];
    struct Call {
        int32_t delay;
        int32_t counter;
    };
    std::vector<Call> calls;
    uint32_t draw = 12345;
    for (int32_t i = 0; i < kCalls; ++i) {
        // A fixed seed and unsigned wraparound give the same draws on every run, so a failure can
        // be repeated.
        draw = draw * 1103515245u + 12345u;
        // The shifts leave values that fit a positive int32_t, so the remainders cannot be
        // negative: delay is 1 to 3 and counter 0 to 99.
        const Call call{static_cast<int32_t>(draw >> 16) % 3 + 1,
                        static_cast<int32_t>(draw >> 8) % kCounters};
        counters[static_cast<size_t>(call.counter)]->Invoke("Tick", static_cast<float>(call.delay) * 0.01f);
        calls.push_back(call);
    }
    // The sort must be stable: calls with equal delays have to stay in the order they were made.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const Call& a, const Call& b) { return a.delay < b.delay; });
    std::vector<int32_t> expected;
    bool cancelled = false;
    for (const Call& call : calls) {
        // Calls of counter 1 count only until counter 0 first runs. A due order of 1, 5, 0, 1
        // gives an expected list of 1, 5, 0.
        if (call.counter == 1 && cancelled) {
            continue;
        }
        expected.push_back(call.counter);
        cancelled = cancelled || call.counter == 0;
    }
    Counter::Calls().clear();
    world().RunFrame(0.05);
    EXPECT_EQ(Counter::Calls(), expected);
    EXPECT_EQ(world().get_player().get_coroutines().get_invokeCount(), 0u);
    Counter::Calls().clear();
}

// Calls made between frames and from Update (a delay of 0 or less waits for the next frame, as 0), in and
// out of due order, with cancels, over many frames: each frame runs exactly the calls a plain model says
// are due, by due time then call order, while later ones keep waiting.
class Planner : public MonoBehaviour {
    ENGINE_TYPE(Planner, MonoBehaviour, "Test.Planner")

public:
    // Points at the test's own vector, which must stay alive while frames run.
    std::vector<Ref<Counter>>* counters = nullptr;
    // Per frame: (counter, delay in frames) pairs to call from Update.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> plan;
    int32_t frame = 0;
    // One sixteenth is exact in binary, so multiples and sums of it carry no rounding error and
    // due times land exactly on frames.
    static constexpr float kFrame = 0.0625f;

    void Update() override {
        // Counted up before use, so the first Update reads plan[1] and plan[0] is never played.
        ++frame;
        if (static_cast<size_t>(frame) < plan.size()) {
            for (const auto& [counter, delay] : plan[static_cast<size_t>(frame)]) {
                (*counters)[static_cast<size_t>(counter)]->Invoke("Tick", static_cast<float>(delay) * kFrame);
            }
        }
    }
};

TEST_F(InvokeTest, CallsWaitingOverManyFramesRunAsAPlainModelSays) {
    constexpr int32_t kCounters = 12;
    constexpr int32_t kFrames = 60;
    std::vector<Ref<Counter>> counters = MakeCounters(kCounters);
    const Ref<Planner> planner = GameObject::Create("Planner")->AddComponent<Planner>();
    planner->counters = &counters;
    // The model's copy of a waiting call. Times are whole frame numbers, and sequence breaks ties
    // between calls due together.
    struct Pending {
        int32_t due;
        int32_t made;
        uint64_t sequence;
        int32_t counter;
    };
    std::vector<Pending> pending;
    uint64_t sequence = 0;
    uint32_t draw = 777;
    const auto next = [&](uint32_t below) {
        draw = draw * 1103515245u + 12345u;
        return static_cast<int32_t>((draw >> 16) % below);
    };
    // The loop reads up to plan[kFrames + 1], since now runs one ahead of frame.
    planner->plan.resize(kFrames + 2);
    for (auto& calls : planner->plan) {
        for (int32_t n = next(4); n > 0; --n) {
            // Delays run from -1 to 3 frames, so some planned calls are negative.
            calls.emplace_back(next(kCounters), next(5) - 1);
        }
    }
    planner->plan[1].clear();  // the first frame below is outside the model
    Counter::Calls().clear();
    world().RunFrame(Planner::kFrame);
    for (int32_t frame = 1; frame <= kFrames; ++frame) {
        // Between frames: calls with mixed delays, sometimes a cancel.
        for (int32_t n = next(6); n > 0; --n) {
            const int32_t counter = next(kCounters);
            const int32_t delay = next(7);
            counters[static_cast<size_t>(counter)]->Invoke("Tick",
                                                           static_cast<float>(delay) * Planner::kFrame);
            pending.push_back({frame + delay, frame, sequence++, counter});
        }
        if (next(4) == 0) {
            const int32_t counter = next(kCounters);
            counters[static_cast<size_t>(counter)]->CancelInvoke();
            // Done before this frame's planned calls are added, because Update makes those only
            // after the cancel.
            std::erase_if(pending, [&](const Pending& call) { return call.counter == counter; });
        }
        const int32_t now = frame + 1;
        for (const auto& [counter, delay] : planner->plan[static_cast<size_t>(now)]) {
            pending.push_back({now + std::max(delay, 0), now, sequence++, counter});
        }
        std::vector<Pending> due;
        std::erase_if(pending, [&](const Pending& call) {
            // A call made in this frame's Update has to wait even if already due. With delay 0 in
            // frame 5 it has due 5 and made 5, stays pending in frame 5 and runs in frame 6.
            if (call.due > now || call.made >= now) {
                return false;
            }
            due.push_back(call);
            return true;
        });
        // Due time comes before call order, so a call held over from frame 5 runs ahead of those
        // due in frame 6, even ones made earlier.
        std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        std::vector<int32_t> expected;
        for (const Pending& call : due) {
            expected.push_back(call.counter);
        }
        world().RunFrame(Planner::kFrame);
        // Stops at the first frame that differs, since later frames build on the same waiting
        // calls.
        ASSERT_EQ(Counter::Calls(), expected) << "frame " << now;
        // Compares the calls still waiting too, which catches one lost or left behind before its
        // due frame would reveal it.
        ASSERT_EQ(world().get_player().get_coroutines().get_invokeCount(), pending.size()) << "frame " << now;
        Counter::Calls().clear();
    }
}

// The object is destroyed before any frame runs, and four frames pass the due frame, 2. The zero
// count shows the call was removed and not merely skipped.
TEST_F(InvokeTest, DestroyingTheBehaviourCancelsItsCalls) {
    Ref<Launcher> launcher = MakeLauncher();
    launcher->Invoke("Fire", 0.1f);
    Object::Destroy(launcher->get_gameObject());
    world().RunFrames(4, 0.05);
    EXPECT_TRUE(CallJournal::Take().empty());
    EXPECT_EQ(world().get_player().get_coroutines().get_invokeCount(), 0u);
}

}  // namespace
}  // namespace engine::runtimetest
