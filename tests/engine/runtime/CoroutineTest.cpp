// Coroutines: the first step, every kind of wait, nesting, stopping, deactivation, order and failures.
#include "engine/runtime/CoroutineScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "tests/engine/runtime/RuntimeKit.h"

namespace engine::runtimetest {
namespace {

using Lines = std::vector<std::string>;
using CoroutineTest = testkit::WorldTest;

// Has no callbacks of its own, so the journal holds just what the routines it owns write.
class Host : public MonoBehaviour {
    ENGINE_TYPE(Host, MonoBehaviour, "Test.Host")
};

// Counts fixed steps, as a simulation clock would.
class StepCounter : public MonoBehaviour {
    ENGINE_TYPE(StepCounter, MonoBehaviour, "Test.StepCounter")

public:
    int32_t steps = 0;
    void FixedUpdate() override { ++steps; }
};

// Waits until a counter reaches a target; counts how often it is asked.
class WaitForCount : public CustomYieldInstruction {
public:
    // Both pointers are borrowed, so the counter and the tally must outlive the wait.
    WaitForCount(const int32_t* counter, int32_t target, int32_t* asked)
        : counter_(counter), target_(target), asked_(asked) {}
    // The tally goes up before the comparison, so the question that ends the wait is counted as
    // well.
    bool keepWaiting() override {
        ++*asked_;
        return *counter_ < target_;
    }

private:
    const int32_t* counter_;
    int32_t target_;
    int32_t* asked_;
};

// Completion is under the test's control: the wait ends once `done` has been set from outside.
class Operation : public AsyncOperation {
public:
    bool done = false;
    bool get_isDone() const override { return done; }
    float get_progress() const override { return done ? 1.0f : 0.5f; }
};

// The first question comes inside StartCoroutine and is answered with "keep waiting". The second
// comes in the first frame and throws, so the failure happens in the scheduler's pass and not in
// the starting call.
class FailingWait : public CustomYieldInstruction {
public:
    int32_t calls = 0;
    bool keepWaiting() override {
        if (++calls == 2) {
            throw InvalidOperationError("wait broke");
        }
        return true;
    }
};

// Keeps only the entries containing `part`.
Lines Only(const Lines& lines, const std::string& part) {
    Lines kept;
    for (const std::string& line : lines) {
        // A plain substring match that keeps the order of the lines. The tests pass "@" for
        // records stamped with a frame and "~" for the ends of routine frames.
        if (line.find(part) != std::string::npos) {
            kept.push_back(line);
        }
    }
    return kept;
}

Ref<Host> MakeHost(const std::string& name) {
    return GameObject::Create(name)->AddComponent<Host>();
}

// Never ends by itself, so its "~label" entry proves that something stopped it. The label is taken
// by value because the parameter is kept in the coroutine's frame; a reference to a temporary
// string would dangle after the first suspension.
Routine Scoped(std::string label) {
    // A local of the coroutine frame: it is built when the body first runs and journals "~label"
    // when the frame is destroyed.
    Probe probe(label);
    CallJournal::Record(At(label + " begins"));
    while (true) {
        co_yield nullptr;
        CallJournal::Record(At(label));
    }
}

// With `frames` 0 the exception comes inside StartCoroutine; with 1 it comes in the first frame
// after it.
Routine Throws(std::string label, int32_t frames) {
    Probe probe(label);
    for (int32_t i = 0; i < frames; ++i) {
        co_yield nullptr;
    }
    throw InvalidOperationError("boom in " + label);
}

// Two yields split three records over three frames: started in frame 0 it writes "1" at 0, "2" at
// 1 and "3" at 2, then ends in frame 2.
Routine Inner(std::string label) {
    Probe probe(label);
    CallJournal::Record(At(label + " 1"));
    co_yield nullptr;
    CallJournal::Record(At(label + " 2"));
    co_yield nullptr;
    CallJournal::Record(At(label + " 3"));
}

Routine Outer() {
    Probe probe("outer");
    CallJournal::Record(At("outer before"));
    // Yielding a Routine runs it nested, as part of this one. This differs from yielding a
    // Coroutine handle, which waits for a routine that was started separately.
    co_yield Inner("inner");
    CallJournal::Record(At("outer after"));
    co_yield nullptr;
    CallJournal::Record(At("outer end"));
}

Routine WaitsFor(Ref<Host> host) {
    // The child is started as a routine of its own, so it runs its first step here, before the
    // parent begins to wait.
    Coroutine child = host->StartCoroutine(Inner("child"));
    co_yield child;
    CallJournal::Record(At("parent resumed"));
    co_yield child;  // already ended: goes on at once
    CallJournal::Record(At("parent again"));
    co_yield Coroutine();  // null: next frame
    CallJournal::Record(At("parent last"));
}

Routine StartsAnother(Ref<Host> host) {
    co_yield nullptr;
    CallJournal::Record(At("starter"));
    // Called while the scheduler is in the middle of its pass. The new routine's first step runs
    // right here, and its next one must wait for the following frame.
    host->StartCoroutine(Repeat("started in the pass", 1, nullptr));
}

Routine StopsItself(Ref<Host> host) {
    Probe probe("self");
    co_yield nullptr;
    // Stops the routine whose body is running. The frame cannot go while its code executes, so the
    // step carries on to the next yield and the frame is destroyed there.
    host->StopAllCoroutines();
    CallJournal::Record(At("rest of the step"));
    co_yield nullptr;
    CallJournal::Record(At("never"));
}

Routine Deactivates(Ref<Host> host) {
    Probe probe("deactivating");
    co_yield nullptr;
    // Deactivation stops the object's routines, this one included, with the same rule as above:
    // the step under way is finished first.
    host->get_gameObject()->SetActive(false);
    CallJournal::Record(At("finishes the step"));
    co_yield nullptr;
    CallJournal::Record(At("never"));
}

// Waits a frame, records, then records again after `yielded`.
template <typename Y>
Routine AfterAFrame(std::string label, Y yielded) {
    // The leading yield moves the wait under test out of StartCoroutine and into a frame's pass. A
    // second record appears only if `yielded` ends, so a wait without end leaves one record.
    co_yield nullptr;
    CallJournal::Record(At(label));
    co_yield yielded;
    CallJournal::Record(At(label));
}

// The co_return makes this a coroutine although it does not yield: calling it runs nothing, and
// once started it ends within its first step.
Routine Unstarted(std::string label) {
    CallJournal::Record("body of " + label);
    co_return;
}

TEST_F(CoroutineTest, TheFirstStepRunsInsideStartCoroutine) {
    Ref<Host> host = MakeHost("Host");
    CallJournal::Record("before");
    const Coroutine handle = host->StartCoroutine(Repeat("routine", 1, nullptr));
    CallJournal::Record("after");
    EXPECT_TRUE(handle);
    EXPECT_EQ(CallJournal::Take(), (Lines{"before", "routine@0", "after"}));
    // A waiting routine counts as running. After its last step in frame 1 the count drops to 0.
    EXPECT_EQ(world().get_player().get_coroutines().get_runningCount(), 1u);
    world().RunFrame(0.1);
    EXPECT_EQ(CallJournal::Take(), (Lines{"routine@1"}));
    EXPECT_EQ(world().get_player().get_coroutines().get_runningCount(), 0u);
}

TEST_F(CoroutineTest, EachWaitResumesOnItsFrame) {
    // `routine` is a factory, so the coroutine and its wait are created after the world has been
    // restarted for the case.
    struct Case {
        const char* name;
        float timeScale;
        std::function<Routine()> routine;
        Lines expected;
    };
    // Frames are 0.1 s long. A wait ends in the first frame that reaches its time, so 0.5 s and
    // 0.45 s both end in frame 5. At half speed a frame adds 0.05 s of scaled time, so 0.5 s takes
    // 10 frames, while the realtime wait still takes 5.
    const Case cases[] = {
        {"next frame", 1.0f, [] { return Repeat("w", 2, nullptr); }, {"w@0", "w@1", "w@2"}},
        {"zero seconds", 1.0f, [] { return Repeat("w", 1, WaitForSeconds(0.0f)); }, {"w@0", "w@1"}},
        {"negative seconds", 1.0f, [] { return Repeat("w", 1, WaitForSeconds(-3.0f)); }, {"w@0", "w@1"}},
        {"half a second", 1.0f, [] { return Repeat("w", 1, WaitForSeconds(0.5f)); }, {"w@0", "w@5"}},
        {"just under", 1.0f, [] { return Repeat("w", 1, WaitForSeconds(0.45f)); }, {"w@0", "w@5"}},
        {"scaled seconds at half speed",
         0.5f,
         [] { return Repeat("w", 1, WaitForSeconds(0.5f)); },
         {"w@0", "w@10"}},
        {"real seconds at half speed",
         0.5f,
         [] { return Repeat("w", 1, WaitForSecondsRealtime(0.5f)); },
         {"w@0", "w@5"}},
        {"endless seconds never end",
         1.0f,
         [] { return AfterAFrame("w", WaitForSeconds(std::numeric_limits<float>::infinity())); },
         {"w@1"}},
        {"the largest float of seconds neither",
         1.0f,
         [] { return AfterAFrame("w", WaitForSeconds(std::numeric_limits<float>::max())); },
         {"w@1"}},
        {"endless real seconds never end",
         1.0f,
         [] { return AfterAFrame("w", WaitForSecondsRealtime(std::numeric_limits<float>::infinity())); },
         {"w@1"}},
        {"wait until",
         1.0f,
         [] { return Repeat("w", 1, WaitUntil([] { return Time::get_frameCount() >= 3; })); },
         {"w@0", "w@3"}},
        {"wait while",
         1.0f,
         [] { return Repeat("w", 1, WaitWhile([] { return Time::get_frameCount() < 4; })); },
         {"w@0", "w@4"}},
        {"a custom wait already over goes on at once",
         1.0f,
         [] { return Repeat("w", 2, WaitUntil([] { return true; })); },
         {"w@0", "w@0", "w@0"}},
        {"a shared custom wait",
         1.0f,
         [] {
             // The wait is passed through a shared pointer here, and must behave like one passed
             // by value.
             return Repeat("w", 1, std::make_shared<WaitWhile>([] { return Time::get_frameCount() < 2; }));
         },
         {"w@0", "w@2"}},
        {"a null operation waits a frame",
         1.0f,
         [] { return Repeat("w", 1, std::shared_ptr<AsyncOperation>()); },
         {"w@0", "w@1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh world, because the expected frame numbers count from 0.
        RestartWorld();
        Time::set_timeScale(c.timeScale);
        MakeHost("Host")->StartCoroutine(c.routine());
        // The slowest case ends in frame 10, so 12 frames leave room for a wrong late or repeated
        // record to show up.
        world().RunFrames(12, 0.1);
        EXPECT_EQ(CallJournal::Take(), c.expected);
    }
}

TEST_F(CoroutineTest, WaitsOfEveryKindSideBySideEachResumeOnTheirFrameInStartOrder) {
    // At half speed the real and the scaled clocks part; waits not yet due come first, between and after
    // the ones that go on, in every frame.
    Time::set_timeScale(0.5f);
    Ref<Host> host = MakeHost("Host");
    // A frame adds 0.1 s of real and 0.05 s of scaled time. So 0.15 real seconds end in frame 2,
    // 0.35 in frame 4, and 0.25 scaled seconds in frame 5 and again in frame 10.
    host->StartCoroutine(Repeat("real", 1, WaitForSecondsRealtime(0.15f)));
    host->StartCoroutine(Repeat("scaled", 2, WaitForSeconds(0.25f)));
    host->StartCoroutine(Repeat("next", 3, nullptr));
    host->StartCoroutine(Repeat("later real", 1, WaitForSecondsRealtime(0.35f)));
    host->StartCoroutine(Repeat("until", 1, WaitUntil([] { return Time::get_frameCount() >= 2; })));
    host->StartCoroutine(Repeat("also next", 2, nullptr));
    world().RunFrames(11, 0.1);
    // Within a frame the records follow the start order, whatever the kind of wait: in frame 2
    // that is real, next, until, also next.
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"real@0", "scaled@0", "next@0", "later real@0", "until@0", "also next@0", "next@1",
                     "also next@1", "real@2", "next@2", "until@2", "also next@2", "next@3", "later real@4",
                     "scaled@5", "scaled@10"}));
}

TEST_F(CoroutineTest, WaitsYieldedDuringAFrameNeverEndInIt) {
    Ref<Scripted> host = GameObject::Create("Host")->AddComponent<Scripted>();
    host->StartCoroutine([]() -> Routine {
        co_yield WaitForFixedUpdate();
        CallJournal::Record(At("after the step"));
        co_yield nullptr;
        CallJournal::Record(At("then the next frame"));
    }());
    // The three routines start in frame 1, before that frame's coroutine pass. The null and the
    // zero-second wait must still hold until frame 2, while the custom wait is already over when
    // first asked and goes on at once, which gives its two records at frame 1.
    host->onUpdate = [](Scripted& self) {
        self.onUpdate = nullptr;
        self.StartCoroutine(Repeat("from Update", 1, nullptr));
        self.StartCoroutine(Repeat("zero seconds from Update", 1, WaitForSeconds(0.0f)));
        self.StartCoroutine(
            Repeat("custom from Update", 1, WaitUntil([] { return Time::get_frameCount() >= 1; })));
    };
    // Scripted journals its own callbacks, so what was written during the setup is dropped. The
    // filter on "@" later leaves just the routines' records.
    CallJournal::Clear();
    world().RunFrames(2, 0.02, 1);
    EXPECT_EQ(Only(CallJournal::Take(), "@"),
              (Lines{"after the step@1", "from Update@1", "zero seconds from Update@1",
                     "custom from Update@1", "custom from Update@1", "then the next frame@2", "from Update@2",
                     "zero seconds from Update@2"}));
}

TEST_F(CoroutineTest, ACustomWaitIsAskedOncePerFrameWhateverTheTicks) {
    Ref<StepCounter> counter = GameObject::Create("Clock")->AddComponent<StepCounter>();
    Ref<Host> host = MakeHost("Host");
    int32_t asked = 0;
    // The condition is asked as soon as it is yielded: 0 steps are below 2, so the wait begins and
    // the tally stands at 1.
    host->StartCoroutine(Repeat("w", 1, WaitForCount(&counter->steps, 2, &asked)));
    EXPECT_EQ(asked, 1);
    // Three fixed steps run in this one frame, yet the wait is asked once, after them: it sees 3
    // steps and ends.
    world().RunFrame(0.06, 3);
    EXPECT_EQ(CallJournal::Take(), (Lines{"w@0", "w@1"}));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(counter->steps, 3);

    // The counter stands at 3 here, so the wait for 5 is asked once at the start. Frames 2 and 3
    // both see 4 steps, since frame 3 has no tick, and frame 4 sees 5. That makes one question at
    // the start and three in frames.
    host->StartCoroutine(Repeat("v", 1, WaitForCount(&counter->steps, 5, &asked)));
    world().RunFrame(0.02, 1);
    world().RunFrame(0.02, 0);
    world().RunFrame(0.02, 1);
    EXPECT_EQ(CallJournal::Take(), (Lines{"v@1", "v@4"}));
    EXPECT_EQ(asked, 2 + 1 + 3);
}

TEST_F(CoroutineTest, FixedUpdateWaitsResumeAfterEveryStep) {
    Ref<Scripted> stepper = GameObject::Create("Stepper")->AddComponent<Scripted>();
    // Ten waits are more than the three steps that follow, so the routine cannot run out early.
    stepper->StartCoroutine(Repeat("fixed", 10, WaitForFixedUpdate()));
    CallJournal::Clear();
    world().RunFrame(0.04, 2);
    world().RunFrame(0.04, 0);
    world().RunFrame(0.04, 1);
    const Lines journal = CallJournal::Take();
    Lines steps;
    // Keeps two kinds of lines in their original order, because the test is about how they
    // alternate.
    for (const std::string& line : journal) {
        if (line.find("FixedUpdate") != std::string::npos || line.find("fixed@") != std::string::npos) {
            steps.push_back(line);
        }
    }
    // Two ticks in frame 1 resume the routine twice, the tickless frame 2 not at all, and frame 3
    // once. Each resume comes after the FixedUpdate of its own step.
    EXPECT_EQ(steps, (Lines{"Stepper.Scripted.FixedUpdate", "fixed@1", "Stepper.Scripted.FixedUpdate",
                            "fixed@1", "Stepper.Scripted.FixedUpdate", "fixed@3"}));
}

TEST_F(CoroutineTest, EndOfFrameWaitsResumeAfterRendering) {
    Ref<Host> host = MakeHost("Host");
    world().get_player().AddPhaseHook(FramePhase::Render, "render",
                                      [] { CallJournal::Record(At("render")); });
    // This hook sits in the same phase in which the waits end. The expected lines put "end" before
    // "capture", so routines resume after rendering and ahead of the phase's hooks.
    world().get_player().AddPhaseHook(FramePhase::EndOfFrame, "capture",
                                      [] { CallJournal::Record(At("capture")); });
    host->StartCoroutine(Repeat("end", 2, WaitForEndOfFrame()));
    world().RunFrames(2, 0.02);
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"end@0", "render@1", "end@1", "capture@1", "render@2", "end@2", "capture@2"}));
}

TEST_F(CoroutineTest, NestedRoutinesRunInsideTheirParent) {
    Ref<Host> host = MakeHost("Host");
    host->StartCoroutine(Outer());
    world().RunFrames(3, 0.02);
    // In frame 2 the inner routine ends, its locals go, and the outer one continues at once,
    // without losing a frame to the hand-over.
    EXPECT_EQ(CallJournal::Take(), (Lines{"outer before@0", "inner 1@0", "inner 2@1", "inner 3@2", "~inner",
                                          "outer after@2", "outer end@3", "~outer"}));
    EXPECT_EQ(world().get_player().get_coroutines().get_runningCount(), 0u);
}

TEST_F(CoroutineTest, AWaitingParentResumesRightAfterItsChildsLastStep) {
    Ref<Host> host = MakeHost("Host");
    host->StartCoroutine(WaitsFor(host));
    // Started after the waiting pair. In frame 2 its record must come after the parent's, which
    // shows that the parent goes on right after the child and not at the end of the pass.
    host->StartCoroutine(Repeat("later", 3, nullptr));
    world().RunFrames(4, 0.02);
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"child 1@0", "later@0", "child 2@1", "later@1", "child 3@2", "~child",
                     "parent resumed@2", "parent again@2", "later@2", "parent last@3", "later@3"}));
}

// Runs the test's action in its first Update, then records that the action returned.
class Stopper : public MonoBehaviour {
    ENGINE_TYPE(Stopper, MonoBehaviour, "Test.Stopper")

public:
    std::function<void()> action;
    void Update() override {
        if (action) {
            // The action is moved to a local and the member emptied before the call. It therefore
            // runs once, and the callable stays alive if the action itself changes the member. The
            // explicit null is needed because a moved-from std::function is left in an unspecified
            // state.
            const std::function<void()> run = std::move(action);
            action = nullptr;
            run();
            CallJournal::Record(At("stop returned"));
        }
    }
};

TEST_F(CoroutineTest, AParentWaitingOnAStoppedChildResumesInTheNextPassNotInsideTheStop) {
    const struct {
        const char* name;
        std::function<void(Ref<Host>, const Coroutine&)> stop;
    } cases[] = {
        {"StopCoroutine", [](Ref<Host> owner, const Coroutine& child) { owner->StopCoroutine(child); }},
        {"deactivating the child's object",
         [](Ref<Host> owner, const Coroutine&) { owner->get_gameObject()->SetActive(false); }},
        {"destroying the child's owner",
         [](Ref<Host> owner, const Coroutine&) { Object::DestroyImmediate(owner); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        Ref<Host> host = MakeHost("Host");
        // The child lives on a second object, so stopping, deactivating or destroying there does
        // not touch the parent.
        Ref<Host> other = MakeHost("Other");
        const Coroutine child = other->StartCoroutine(Scoped("child"));
        // The lambda object is a temporary that is gone while the coroutine is still suspended.
        // Captures would be read from the dead object, so the handle is passed as a parameter,
        // which the coroutine frame copies.
        host->StartCoroutine([](Coroutine awaited) -> Routine {
            co_yield awaited;
            CallJournal::Record(At("parent resumed"));
        }(child));
        world().RunFrame(0.02);
        // Created after frame 1, so its first Update comes in frame 2, ahead of that frame's
        // coroutine pass.
        const Ref<Stopper> stopper = GameObject::Create("Stopper")->AddComponent<Stopper>();
        // Captures by reference, which holds because the action runs in the very next call, while
        // the locals still exist.
        stopper->action = [&] { c.stop(other, child); };
        world().RunFrame(0.02);
        // "~child" comes before "stop returned", so the stop destroys the child's frame
        // immediately. The parent resumes after the stop has returned but still in frame 2.
        EXPECT_EQ(CallJournal::Take(),
                  (Lines{"child begins@0", "child@1", "~child", "stop returned@2", "parent resumed@2"}));
    }
}

TEST_F(CoroutineTest, AParentWhoseChildIsStoppedBetweenFramesResumesInTheNextFramesPass) {
    Ref<Host> host = MakeHost("Host");
    Ref<Host> other = MakeHost("Other");
    const Coroutine child = other->StartCoroutine(Scoped("child"));
    host->StartCoroutine([](Coroutine awaited) -> Routine {
        co_yield awaited;
        CallJournal::Record(At("parent resumed"));
    }(child));
    world().RunFrame(0.02);
    other->StopCoroutine(child);
    // No frame is running here, so the parent cannot have resumed yet; it goes on in the pass of
    // frame 2.
    CallJournal::Record("stop returned");
    world().RunFrame(0.02);
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"child begins@0", "child@1", "~child", "stop returned", "parent resumed@2"}));
}

TEST_F(CoroutineTest, StoppingDestroysTheFrameAndRunsNothingMore) {
    // The callbacks share one signature, and each case uses just the arguments it needs.
    const struct {
        const char* name;
        std::function<void(Host&, const Coroutine&, const Routine&)> stop;
    } cases[] = {
        {"by handle", [](Host& h, const Coroutine& c, const Routine&) { h.StopCoroutine(c); }},
        {"by routine", [](Host& h, const Coroutine&, const Routine& r) { h.StopCoroutine(r); }},
        {"all", [](Host& h, const Coroutine&, const Routine&) { h.StopAllCoroutines(); }},
        {"by destroying the component",
         [](Host& h, const Coroutine&, const Routine&) { Object::DestroyImmediate(&h); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        Ref<Host> host = MakeHost("Host");
        // The Routine is kept after being started, because it still names the same coroutine and
        // can be used to stop it.
        const Routine routine = Scoped("local");
        const Coroutine handle = host->StartCoroutine(routine);
        world().RunFrame(0.02);
        c.stop(*host, handle, routine);
        EXPECT_EQ(CallJournal::Take(), (Lines{"local begins@0", "local@1", "~local"}));
        // Further frames prove that the scheduler no longer resumes the destroyed frame.
        world().RunFrames(3, 0.02);
        EXPECT_TRUE(CallJournal::Take().empty());
        EXPECT_EQ(world().get_player().get_coroutines().get_runningCount(), 0u);
    }
}

// A routine whose local writes into its owner when it goes, as a member routine's scoped token does.
class Keeper : public MonoBehaviour {
    ENGINE_TYPE(Keeper, MonoBehaviour, "Test.Keeper")

public:
    int32_t released = 0;
    // A member coroutine holds a plain `this` in its frame, which does not keep the component
    // alive. The frame must therefore be destroyed before the component's memory goes.
    Routine Hold() {
        struct Token {
            Keeper* owner;
            // Writes into the owner from the destructor, so a frame destroyed too late would touch
            // freed memory.
            ~Token() {
                ++owner->released;
                CallJournal::Record("~token");
            }
        } token{this};
        while (true) {
            co_yield nullptr;
        }
    }
};

// Starts a routine on a neighbour from its own OnDestroy, after the neighbour heard its destruction.
class LastWish : public MonoBehaviour {
    ENGINE_TYPE(LastWish, MonoBehaviour, "Test.LastWish")

public:
    Ref<Keeper> keeper;
    // The call runs Hold up to its first yield, so the token exists by the time the owner's
    // destruction continues.
    void OnDestroy() override { keeper->StartCoroutine(keeper->Hold()); }
};

TEST_F(CoroutineTest, ARoutineStartedOnADyingBehaviourStopsBeforeItsOwnerIsFreed) {
    const Ref<GameObject> doomed = GameObject::Create("Doomed");
    const Ref<Keeper> keeper = doomed->AddComponent<Keeper>();
    // Added after the keeper, so its OnDestroy comes when the keeper's own has already been
    // called.
    doomed->AddComponent<LastWish>()->keeper = keeper;
    world().RunFrame(0.02);
    Object::Destroy(doomed);
    world().RunFrame(0.02);
    EXPECT_FALSE(doomed);
    // A single "~token" means that the late routine did start and that its frame was destroyed
    // once. The empty journal two frames later rules out a second release.
    EXPECT_EQ(CallJournal::Take(), (Lines{"~token"}));
    EXPECT_EQ(world().get_player().get_coroutines().get_runningCount(), 0u);
    world().RunFrames(2, 0.02);
    EXPECT_TRUE(CallJournal::Take().empty());
}

// Journals its disable and destroy, and runs a routine whose local journals its end.
class Sleeper : public MonoBehaviour {
    ENGINE_TYPE(Sleeper, MonoBehaviour, "Test.Sleeper")

public:
    void OnDisable() override { CallJournal::Record(get_name() + ".OnDisable"); }
    void OnDestroy() override { CallJournal::Record(get_name() + ".OnDestroy"); }
    Routine Sleep(std::string name) {
        const Probe probe(name);
        while (true) {
            // Far longer than the few short frames these tests run, so the routine ends only by
            // being stopped.
            co_yield WaitForSeconds(1000.0f);
        }
    }
};

TEST_F(CoroutineTest, TenThousandRoutineRunnersDestroyedInOneFrameEndInRequestOrder) {
    constexpr int32_t kCount = 10000;
    std::vector<Ref<GameObject>> objects;
    for (int32_t i = 0; i < kCount; ++i) {
        const Ref<GameObject> object = GameObject::Create(std::to_string(i));
        const Ref<Sleeper> sleeper = object->AddComponent<Sleeper>();
        sleeper->StartCoroutine(sleeper->Sleep(std::to_string(i)));
        objects.push_back(object);
    }
    world().RunFrame(0.02);
    // Requests in a scrambled order: each object goes as its request comes.
    std::vector<int32_t> order(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        // 7919 shares no factor with 10000, so the product modulo the count visits every index
        // once: 0, 7919, 5838 and so on. The largest product is about 79 million, well within 32
        // bits.
        order[static_cast<size_t>(i)] = (i * 7919) % kCount;
    }
    Lines expected;
    for (int32_t index : order) {
        Object::Destroy(objects[static_cast<size_t>(index)]);
        const std::string name = std::to_string(index);
        // An object's routine ends between its OnDisable and its OnDestroy, and an object is
        // finished before the next one begins.
        expected.insert(expected.end(), {name + ".OnDisable", "~" + name, name + ".OnDestroy"});
    }
    world().RunFrame(0.02);
    EXPECT_EQ(CallJournal::Take(), expected);
    EXPECT_EQ(world().get_player().get_coroutines().get_runningCount(), 0u);
    EXPECT_EQ(SceneList::get_activeScene().get_rootCount(), 0);
}

TEST_F(CoroutineTest, ManyRoutinesStoppedAndStartedInScrambledOrderEachAnswerToTheirOwnHandle) {
    // Enough routines to grow the scheduler's tables several times, stopped all over them.
    constexpr int32_t kHosts = 40;
    constexpr int32_t kTotal = kHosts * 60;
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Sleeper>> sleepers;
    for (int32_t h = 0; h < kHosts; ++h) {
        objects.push_back(GameObject::Create("host" + std::to_string(h)));
        sleepers.push_back(objects.back()->AddComponent<Sleeper>());
    }
    std::vector<Coroutine> handles;
    for (int32_t i = 0; i < kTotal; ++i) {
        // Routines are dealt out in turn: routine i belongs to host i % 40, so a host's routines
        // lie 40 apart. The later ownership checks and the final loop depend on this.
        const Ref<Sleeper>& host = sleepers[static_cast<size_t>(i % kHosts)];
        handles.push_back(host->StartCoroutine(host->Sleep("r" + std::to_string(i))));
    }
    world().RunFrame(0.02);
    CallJournal::Take();
    std::vector<bool> stopped(kTotal, false);
    Lines expected;
    size_t stops = 0;
    for (int32_t k = 0; k < kTotal; ++k) {
        // 7919 and 2400 have no common factor, so each routine is visited once, in scrambled
        // order. The filter below then stops the multiples of 3, which are 800 routines.
        const int32_t i = (k * 7919) % kTotal;
        if (i % 3 != 0) {
            continue;
        }
        const Coroutine& handle = handles[static_cast<size_t>(i)];
        // The neighbouring host does not own the routine, so this call must change nothing. The
        // single "~r" entry expected per routine shows that neither it nor the repeated stop ends
        // another one.
        sleepers[static_cast<size_t>((i + 1) % kHosts)]->StopCoroutine(handle);  // not its owner
        sleepers[static_cast<size_t>(i % kHosts)]->StopCoroutine(handle);
        sleepers[static_cast<size_t>(i % kHosts)]->StopCoroutine(handle);  // already stopped
        stopped[static_cast<size_t>(i)] = true;
        expected.push_back("~r" + std::to_string(i));
        ++stops;
    }
    EXPECT_EQ(Only(CallJournal::Take(), "~"), expected);
    auto& scheduler = world().get_player().get_coroutines();
    // 2400 started less 800 stopped leaves 1600.
    EXPECT_EQ(scheduler.get_runningCount(), kTotal - stops);

    // New routines take the places the stopped ones left and answer to their own handles only.
    std::vector<Coroutine> fresh;
    for (int32_t h = 0; h < kHosts; ++h) {
        const Ref<Sleeper>& host = sleepers[static_cast<size_t>(h)];
        fresh.push_back(host->StartCoroutine(host->Sleep("n" + std::to_string(h))));
    }
    world().RunFrame(0.02);
    expected.clear();
    // The decrement inside the test makes h run from 39 down to 0, so the stops come in the
    // reverse of the start order.
    for (int32_t h = kHosts; h-- > 0;) {
        // h * 3 is a multiple of 3, so this handle belongs to a routine stopped above. It must not
        // end a new routine that now uses the same place.
        sleepers[static_cast<size_t>(h)]->StopCoroutine(handles[static_cast<size_t>(h * 3)]);  // ended
        sleepers[static_cast<size_t>(h)]->StopCoroutine(fresh[static_cast<size_t>(h)]);
        expected.push_back("~n" + std::to_string(h));
    }
    EXPECT_EQ(Only(CallJournal::Take(), "~"), expected);

    // Destroying the hosts ends each one's remaining routines in start order.
    expected.clear();
    for (int32_t k = 0; k < kHosts; ++k) {
        // 17 has no common factor with 40, so each host comes up once: 0, 17, 34, 11 and so on.
        const int32_t h = (k * 17) % kHosts;
        Object::Destroy(objects[static_cast<size_t>(h)]);
        // Walks one host's routines in the order they were started and skips those already
        // stopped.
        for (int32_t i = h; i < kTotal; i += kHosts) {
            if (!stopped[static_cast<size_t>(i)]) {
                expected.push_back("~r" + std::to_string(i));
            }
        }
    }
    world().RunFrame(0.02);
    EXPECT_EQ(Only(CallJournal::Take(), "~"), expected);
    EXPECT_EQ(scheduler.get_runningCount(), 0u);
}

TEST_F(CoroutineTest, StopsFromOtherBehavioursAndOfEndedRoutinesDoNothing) {
    Ref<Host> host = MakeHost("Host");
    Ref<Host> other = MakeHost("Other");
    const Coroutine handle = host->StartCoroutine(Scoped("local"));
    // The handle is valid but belongs to another behaviour, so neither this call nor the next may
    // end the routine.
    other->StopCoroutine(handle);
    other->StopAllCoroutines();
    // A null handle and a null routine are accepted as nothing to stop, without raising.
    host->StopCoroutine(Coroutine());
    host->StopCoroutine(Routine());
    // The routine ends within this call, so the handle names one that is already over when it is
    // passed to StopCoroutine.
    const Coroutine ended = host->StartCoroutine(Unstarted("quick"));
    host->StopCoroutine(ended);
    world().RunFrame(0.02);
    EXPECT_EQ(CallJournal::Take(), (Lines{"local begins@0", "body of quick", "local@1"}));
}

TEST_F(CoroutineTest, StoppingANestedChainUnwindsInnermostFirst) {
    Ref<Host> host = MakeHost("Host");
    host->StartCoroutine(Outer());
    world().RunFrame(0.02);
    host->StopAllCoroutines();
    // The chain is stopped while the inner routine waits after its second record. The inner frame
    // goes before the outer one, and neither "inner 3" nor "outer after" is written.
    EXPECT_EQ(CallJournal::Take(), (Lines{"outer before@0", "inner 1@0", "inner 2@1", "~inner", "~outer"}));
}

TEST_F(CoroutineTest, ARoutineStoppedInsideItsStepFinishesThatStep) {
    const struct {
        const char* name;
        // A plain function pointer is enough, because the routines are free functions that take
        // the host.
        Routine (*make)(Ref<Host>);
        const char* finished;
        const char* probe;
    } cases[] = {
        {"stopping its own behaviour's routines", &StopsItself, "rest of the step@1", "~self"},
        {"deactivating its own object", &Deactivates, "finishes the step@1", "~deactivating"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        Ref<Host> host = MakeHost("Host");
        host->StartCoroutine(c.make(host));
        // The stop happens in frame 1. The other two frames would bring up the "never" record if
        // the routine were resumed again.
        world().RunFrames(3, 0.02);
        EXPECT_EQ(CallJournal::Take(), (Lines{c.finished, c.probe}));
    }
}

// Starts a numbered routine in every OnEnable; its first OnDisable switches its object back on.
class Rebounder : public MonoBehaviour {
    ENGINE_TYPE(Rebounder, MonoBehaviour, "Test.Rebounder")

public:
    int32_t enables = 0;
    bool rebound = true;
    // The number tells apart the routines of successive activations. The counter goes up before
    // the label is built, so the first is "run 1".
    void OnEnable() override { StartCoroutine(Scoped("run " + std::to_string(++enables))); }
    void OnDisable() override {
        CallJournal::Record("OnDisable");
        if (rebound) {
            // Cleared before the object is switched on, so the next OnDisable does not switch it
            // back again and the final deactivation can take effect.
            rebound = false;
            get_gameObject()->SetActive(true);
        }
    }
};

TEST_F(CoroutineTest, SwitchingAnObjectBackOnFromOnDisableLeavesItActiveWithItsRoutinesRunning) {
    const Ref<Rebounder> rebounder = GameObject::Create("Rebounder")->AddComponent<Rebounder>();
    world().RunFrame(0.02);
    // OnDisable reactivates the object inside this call, so OnEnable starts "run 2" before it
    // returns. "run 1" is not stopped, and in frame 2 both of them run.
    rebounder->get_gameObject()->SetActive(false);
    EXPECT_TRUE(rebounder->get_gameObject()->get_activeInHierarchy());
    EXPECT_TRUE(rebounder->get_isActiveAndEnabled());
    world().RunFrame(0.02);
    // The deactivation saw its object active again after OnDisable, so it stopped nothing.
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"run 1 begins@0", "run 1@1", "OnDisable", "run 2 begins@1", "run 1@2", "run 2@2"}));
    // This time OnDisable leaves the object off, so the deactivation goes through and ends both
    // routines in start order.
    rebounder->get_gameObject()->SetActive(false);
    EXPECT_EQ(CallJournal::Take(), (Lines{"OnDisable", "~run 1", "~run 2"}));
}

TEST_F(CoroutineTest, DeactivationStopsTheSubtreesRoutinesButDisablingDoesNot) {
    testkit::ObjectTree tree = testkit::BuildTree("Parent(Child) Bystander");
    Ref<Host> parent = tree.Add<Host>("Parent");
    // Journals the child's own callbacks, which places the end of its routine after OnDisable.
    Ref<testkit::JournalBehaviour> watcher = tree.Add<testkit::JournalBehaviour>("Child");
    Ref<Host> child = tree.Add<Host>("Child");
    Ref<Host> bystander = tree.Add<Host>("Bystander");
    CallJournal::Clear();
    child->StartCoroutine(Scoped("child"));
    bystander->StartCoroutine(Scoped("bystander"));
    // Switches off the component but not its object; the routine must go on through all three
    // frames.
    bystander->set_enabled(false);
    world().RunFrame(0.02);
    // The routine's owner sits on the child object, so this checks that deactivation reaches down
    // the hierarchy.
    tree["Parent"]->SetActive(false);
    world().RunFrame(0.02);
    // Reactivating does not bring the stopped routine back: no further "child" record is expected.
    tree["Parent"]->SetActive(true);
    world().RunFrame(0.02);
    EXPECT_EQ(CallJournal::Take(), (Lines{"child begins@0", "bystander begins@0", "child@1", "bystander@1",
                                          "Child.JournalBehaviour.OnDisable", "~child", "bystander@2",
                                          "Child.JournalBehaviour.OnEnable", "bystander@3"}));
    (void)parent;
    (void)watcher;
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectLogsAndGivesNull) {
    Ref<Host> host = MakeHost("Sleeper");
    host->get_gameObject()->SetActive(false);
    const Coroutine handle = host->StartCoroutine(Unstarted("inactive"));
    // The start is refused with a logged error and a null handle instead of an exception, and the
    // body does not run, neither now nor in the frame that follows.
    EXPECT_FALSE(handle);
    EXPECT_TRUE(handle == nullptr);
    EXPECT_EQ(TakeLog(), (Lines{"Error: MonoBehaviour::StartCoroutine: the coroutine couldn't be started "
                                "because the game object 'Sleeper' is inactive"}));
    world().RunFrame(0.02);
    EXPECT_TRUE(CallJournal::Take().empty());
}

TEST_F(CoroutineTest, RoutinesResumeInStartOrderAndNewOnesWaitForTheNextPass) {
    Ref<Host> later = MakeHost("Later");
    Ref<Host> earlier = MakeHost("Earlier");
    later->StartCoroutine(Repeat("A", 2, nullptr));  // started first, on the object made first
    // In frame 1 this routine starts another one between the steps of A and B. The new one's first
    // record falls there, but its next comes in frame 2, behind B, in start order.
    earlier->StartCoroutine(StartsAnother(earlier));
    earlier->StartCoroutine(Repeat("B", 2, nullptr));
    world().RunFrames(3, 0.02);
    EXPECT_EQ(CallJournal::Take(), (Lines{"A@0", "B@0", "A@1", "starter@1", "started in the pass@1", "B@1",
                                          "A@2", "B@2", "started in the pass@2"}));
}

TEST_F(CoroutineTest, AFailingRoutineEndsAloneAndIsLogged) {
    Ref<Scripted> host = GameObject::Create("Crate")->AddComponent<Scripted>();
    CallJournal::Clear();
    const Coroutine failing = host->StartCoroutine(Throws("failing", 1));
    // The exception is thrown inside this call but does not reach the caller. It is logged, and
    // the handle returned is still not null.
    const Coroutine failsAtOnce = host->StartCoroutine(Throws("at once", 0));
    host->StartCoroutine(Scoped("survivor"));
    EXPECT_TRUE(failing);
    EXPECT_TRUE(failsAtOnce);
    // No fixed ticks, so no FixedUpdate lines mix into the expected journal.
    world().RunFrames(2, 0.02, 0);
    Lines journal = CallJournal::Take();
    EXPECT_EQ(journal, (Lines{"~at once", "survivor begins@0", "Crate.Scripted.Start",
                              "Crate.Scripted.Update", "~failing", "survivor@1", "Crate.Scripted.LateUpdate",
                              "Crate.Scripted.Update", "survivor@2", "Crate.Scripted.LateUpdate"}));
    EXPECT_EQ(TakeLog(),
              (Lines{"Exception: Scripted::Coroutine: InvalidOperationError: boom in at once (on 'Crate')",
                     "Exception: Scripted::Coroutine: InvalidOperationError: boom in failing (on 'Crate')"}));
}

// Renames its owner's object, then (when `dies`) destroys it at once, then fails: a dead owner is named
// as it was when the routine started, a live one by its name now.
Routine RenamesThenFails(Ref<Host> host, std::string renamed, bool dies, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        co_yield nullptr;
    }
    host->get_gameObject()->set_name(renamed);
    if (dies) {
        // Destroys the owner while its routine is running. The step still finishes, and the throw
        // below uses just the `renamed` parameter held in the coroutine's own frame.
        Object::DestroyImmediate(host->get_gameObject());
    }
    throw InvalidOperationError("failed as " + renamed);
}

TEST_F(CoroutineTest, AFailureNamesALiveOwnerAsItIsAndADeadOneAsItWasAtTheStart) {
    struct Case {
        const char* owner;
        const char* renamed;
        bool dies;
        int32_t frames;
    };
    // Pairs a destroyed or a living owner with different failing frames, with 0 meaning inside
    // StartCoroutine.
    const Case cases[] = {
        {"Alpha", "Alpha2", true, 1}, {"Beta", "Beta2", false, 1},       {"Gamma", "Gamma2", true, 3},
        {"Delta", "Delta2", true, 0}, {"Epsilon", "Epsilon2", false, 2},
    };
    // The failing routines run in the records of routines that ended before them (on another owner), so a
    // log that read another record's owner would name the wrong one.
    const Ref<Host> scratch = MakeHost("Scratch");
    for (int32_t i = 0; i < 8; ++i) {
        scratch->StartCoroutine(Scoped("scratch " + std::to_string(i)));
    }
    world().RunFrame(0.02, 0);
    scratch->StopAllCoroutines();
    world().RunFrame(0.02, 0);
    for (const Case& each : cases) {
        const Ref<Host> host = MakeHost(each.owner);
        host->StartCoroutine(RenamesThenFails(host, each.renamed, each.dies, each.frames));
    }
    CallJournal::Clear();
    world().RunFrames(4, 0.02, 0);
    // The log follows the time of failure, not the table: Delta fails at the start, Alpha and Beta
    // in frame 1, Epsilon in frame 2 and Gamma in frame 3. The owners that died appear under their
    // first names, the living ones under their new names.
    EXPECT_EQ(TakeLog(),
              (Lines{"Exception: Host::Coroutine: InvalidOperationError: failed as Delta2 (on 'Delta')",
                     "Exception: Host::Coroutine: InvalidOperationError: failed as Alpha2 (on 'Alpha')",
                     "Exception: Host::Coroutine: InvalidOperationError: failed as Beta2 (on 'Beta2')",
                     "Exception: Host::Coroutine: InvalidOperationError: failed as Epsilon2 (on 'Epsilon2')",
                     "Exception: Host::Coroutine: InvalidOperationError: failed as Gamma2 (on 'Gamma')"}));
}

TEST_F(CoroutineTest, AFailingWaitEndsItsRoutine) {
    Ref<Host> host = MakeHost("Host");
    // Shared with the routine, so the number of calls can be read after the routine has ended.
    auto wait = std::make_shared<FailingWait>();
    host->StartCoroutine([](std::shared_ptr<FailingWait> w) -> Routine {
        Probe probe("waiting");
        co_yield w;
        CallJournal::Record("never");
    }(wait));
    world().RunFrames(3, 0.02);
    // Two calls over three frames: after the throw the wait is not asked again.
    EXPECT_EQ(wait->calls, 2);
    // The exception does not let the routine continue past its yield. Its frame is destroyed, and
    // the error is logged under the routine's owner.
    EXPECT_EQ(CallJournal::Take(), (Lines{"~waiting"}));
    EXPECT_EQ(TakeLog(),
              (Lines{"Exception: Host::Coroutine: InvalidOperationError: wait broke (on 'Host')"}));
}

TEST_F(CoroutineTest, AnOperationResumesItsRoutineInTheFrameItIsDone) {
    Ref<Host> host = MakeHost("Host");
    auto operation = std::make_shared<Operation>();
    host->StartCoroutine(Repeat("loaded", 1, operation));
    // The hook completes the operation in frame 3. The routine resumes in that same frame, so the
    // Scenes phase must come before the pass that checks the operations.
    world().get_player().AddPhaseHook(FramePhase::Scenes, "loader",
                                      [operation] { operation->done = Time::get_frameCount() >= 3; });
    world().RunFrames(4, 0.02);
    EXPECT_EQ(CallJournal::Take(), (Lines{"loaded@0", "loaded@3"}));
}

TEST_F(CoroutineTest, RoutinesStartOnceAndOnlyInStartCoroutine) {
    Ref<Host> host = MakeHost("Host");
    {
        // Dropped without being started. Its body must not run, and the journal check at the end
        // covers this by expecting just "body of once".
        Routine dropped = Unstarted("dropped");
        // A copy names the same coroutine and does not duplicate it, hence the equality.
        Routine copy = dropped;
        EXPECT_TRUE(copy == dropped);
        EXPECT_FALSE(copy.get_isStarted());
    }
    Routine once = Unstarted("once");
    EXPECT_THROW(once.Reset(), NotSupportedError);
    host->StartCoroutine(once);
    EXPECT_TRUE(once.get_isStarted());
    // A routine runs once: a second start raises to the caller, even though the first run has
    // already ended.
    EXPECT_THROW(host->StartCoroutine(once), InvalidOperationError);
    EXPECT_THROW(host->StartCoroutine(Routine()), ArgumentNullError);
    // Here the misuse happens inside a running routine. The error therefore ends that routine and
    // goes to the log instead of being thrown from StartCoroutine.
    host->StartCoroutine([](Routine again) -> Routine { co_yield again; }(once));
    EXPECT_EQ(CallJournal::Take(), (Lines{"body of once"}));
    EXPECT_EQ(TakeLog(),
              (Lines{"Exception: Host::Coroutine: InvalidOperationError: Routine: a routine already "
                     "started cannot run nested (on 'Host')"}));
}

}  // namespace
}  // namespace engine::runtimetest
