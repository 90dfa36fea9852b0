// The frame loop: Start and update order, deferred and timed destroys, exceptions, quitting, hooks.
#include "engine/runtime/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/ProjectSettings.h"
#include "engine/system/Application.h"
#include "engine/system/Screen.h"
#include "tests/engine/runtime/RuntimeKit.h"

namespace engine::runtimetest {
namespace {

using Lines = std::vector<std::string>;
using PlayerTest = testkit::WorldTest;

// Adds no behaviour of its own. It exists so that the execution order can name a type other than
// Scripted, and its calls are journalled under its own name, as in "D.Clockwork.Update".
class Clockwork : public Scripted {
    ENGINE_TYPE(Clockwork, Scripted, "Test.Clockwork")
};

class Root : public Scripted {
    ENGINE_TYPE(Root, Scripted, "Test.Root")
};

// Throws from Awake and from Update but leaves LateUpdate inherited, so one object shows both a
// failing callback and a later one that still works.
class Faulty : public Scripted {
    ENGINE_TYPE(Faulty, Scripted, "Test.Faulty")

public:
    void Awake() override {
        // Noted before the throw, because nothing after the throw would run and the journal must
        // still show that the call arrived.
        Note("Awake");
        throw InvalidOperationError("no start-up");
    }
    void Update() override {
        Note("Update");
        throw ArgumentError("bad frame");
    }
};

// Keeps only the entries containing `part`.
Lines Only(const Lines& lines, const std::string& part) {
    // The match is a plain substring and keeps the order of the lines. "Update" therefore also
    // picks FixedUpdate and LateUpdate lines, while ".Update" picks Update alone, since the dot
    // must come right before it.
    Lines kept;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                 [&](const std::string& line) { return line.find(part) != std::string::npos; });
    return kept;
}

TEST_F(PlayerTest, StartRunsOnceAfterTheBatchBeforeTheFirstFixedStep) {
    // The layout string names the objects to build. Elsewhere a leading minus makes an object
    // inactive and parentheses hold children, as in "A(A1 -A2) B".
    world().LoadScene("Main", "A B", [](const testkit::ObjectTree& tree) {
        tree.Add<Scripted>("A");
        tree.Add<Scripted>("B");
    });
    // Loading finishes Awake and OnEnable on one object before turning to the next, and leaves
    // Start for the first frame. Take also empties the journal, so the next expectation begins
    // with that frame.
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"A.Scripted.Awake", "A.Scripted.OnEnable", "B.Scripted.Awake", "B.Scripted.OnEnable"}));
    // The second argument is the number of fixed steps to run. With one step, both Starts must
    // come before the first FixedUpdate, not merely before Update.
    world().RunFrame(0.02, 1);
    EXPECT_EQ(CallJournal::Take(), (Lines{"A.Scripted.Start", "B.Scripted.Start", "A.Scripted.FixedUpdate",
                                          "B.Scripted.FixedUpdate", "A.Scripted.Update", "B.Scripted.Update",
                                          "A.Scripted.LateUpdate", "B.Scripted.LateUpdate"}));
    // A second frame shows that Start is not repeated.
    world().RunFrame(0.02, 1);
    EXPECT_TRUE(Only(CallJournal::Take(), "Start").empty());
}

TEST_F(PlayerTest, ObjectsMadeDuringAFrameStartBeforeTheirFirstCall) {
    const struct {
        const char* name;
        bool inFixedUpdate;
        Lines expected;
    } cases[] = {
        {"made in the first of two steps",
         true,
         {"Spawner.Scripted.FixedUpdate", "New.Scripted.Awake", "New.Scripted.OnEnable", "New.Scripted.Start",
          "Spawner.Scripted.FixedUpdate", "New.Scripted.FixedUpdate", "Spawner.Scripted.Update",
          "New.Scripted.Update"}},
        {"made in Update",
         false,
         {"Spawner.Scripted.FixedUpdate", "Spawner.Scripted.FixedUpdate", "Spawner.Scripted.Update",
          "New.Scripted.Awake", "New.Scripted.OnEnable", "New.Scripted.Start", "Spawner.Scripted.LateUpdate",
          "New.Scripted.LateUpdate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        Ref<Scripted> spawner = GameObject::Create("Spawner")->AddComponent<Scripted>();
        // Uses up the Spawner's own Start, so that the journal of the measured frame begins with
        // its updates.
        world().RunFrame(0.02, 0);
        CallJournal::Clear();
        bool spawned = false;
        auto spawn = [&](Scripted&) {
            // FixedUpdate runs twice in the measured frame, so without this flag the first case
            // would make two objects.
            if (!spawned) {
                spawned = true;
                GameObject::Create("New")->AddComponent<Scripted>();
            }
        };
        (c.inFixedUpdate ? spawner->onFixedUpdate : spawner->onUpdate) = spawn;
        // In the first case New wakes inside step one, misses the rest of that pass, and gets
        // Start before step two. In the second it wakes inside Update, so its first frame call is
        // LateUpdate, again with Start before it.
        world().RunFrame(0.04, 2);
        Lines journal = CallJournal::Take();
        // The expected lines are a prefix: the first case stops before the two LateUpdate lines.
        // Taking the smaller size keeps resize from padding a short journal with empty strings.
        journal.resize(std::min(journal.size(), c.expected.size()));
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(PlayerTest, UpdatesFollowTheExecutionOrderThenTheFirstEnable) {
    // Types are listed by class name. Listed types update first, in list order, and unlisted ones
    // such as Scripted follow, here sorted by when they were first enabled.
    ProjectSettings::set_executionOrder({"Clockwork", "Root"});
    testkit::ObjectTree tree = world().LoadScene("Main", "A -B C D", [](const testkit::ObjectTree& t) {
        t.Add<Scripted>("A");
        t.Add<Scripted>("B");
        t.Add<Root>("C");
        t.Add<Clockwork>("D");
    });
    Ref<Scripted> late = tree["A"]->GetComponent<Scripted>();
    tree["B"]->SetActive(true);  // enabled after A, so updated after it
    // Switching A off and on would move it behind B if the latest enable counted. The expected
    // order keeps A before B, so the first enable decides.
    late->set_enabled(false);
    late->set_enabled(true);  // keeps its place
    CallJournal::Clear();
    world().RunFrame(0.02, 0);
    // D comes first because Clockwork heads the list, then C as Root, although both were built
    // after A. A and B share the unlisted place and fall back on their first enable.
    EXPECT_EQ(Only(CallJournal::Take(), ".Update"),
              (Lines{"D.Clockwork.Update", "C.Root.Update", "A.Scripted.Update", "B.Scripted.Update"}));
}

TEST_F(PlayerTest, ChangesDuringAPassFollowWhoWasLiveWhenItBegan) {
    // A acts in its Update on behaviours after it (B, C) or on itself; a behaviour is called when it was
    // live as the pass began and still is at its turn.
    using Act = std::function<void(std::vector<Ref<Scripted>>&)>;
    // Takes effect at once instead of waiting for the destroy phase, so the lists of behaviours
    // change while the pass is still walking through them.
    const auto destroy = [](const Ref<Scripted>& behaviour) {
        Object::DestroyImmediate(behaviour->get_gameObject());
    };
    const struct {
        const char* name;
        bool cStartsDisabled;
        Act act;
        // Object names in update order for the frame in which A acts, leaving out the fillers
        // named E. The next field holds the same for the frame after, when the pass begins with
        // the changed set.
        Lines thisFrame;
        Lines nextFrame;
    } cases[] = {
        {"a later one disabled", false, [](auto& b) { b[2]->set_enabled(false); }, {"A", "B"}, {"A", "B"}},
        {"a later one destroyed", false, [&](auto& b) { destroy(b[2]); }, {"A", "B"}, {"A", "B"}},
        {"both later ones gone",
         false,
         [&](auto& b) {
             // One neighbour is disabled and the other destroyed, so the pass must skip two
             // entries in a row that went away in different ways.
             b[2]->set_enabled(false);
             destroy(b[1]);
         },
         {"A"},
         {"A"}},
        {"disabled and enabled again",
         false,
         [](auto& b) {
             // C is live when the pass begins and live again at its turn, so the gap between goes
             // unnoticed and it is still called in this frame.
             b[2]->set_enabled(false);
             b[2]->set_enabled(true);
         },
         {"A", "B", "C"},
         {"A", "B", "C"}},
        {"enabled during the pass",
         true,
         [](auto& b) { b[2]->set_enabled(true); },
         {"A", "B"},
         {"A", "B", "C"}},
        {"made during the pass",
         false,
         [](auto&) { GameObject::Create("D")->AddComponent<Scripted>(); },
         {"A", "B", "C"},
         {"A", "B", "C", "D"}},
        {"itself destroyed", false, [&](auto& b) { destroy(b[0]); }, {"A", "B", "C"}, {"B", "C"}},
        {"many destroyed",
         false,
         [&](auto& b) {
             // Starts at 1 to spare A, which is in the middle of its own Update. B, C and the
             // hundred fillers all go.
             for (size_t i = 1; i < b.size(); ++i) {
                 destroy(b[i]);
             }
             // Added right after the mass removal, so a new entry arrives while the pass is still
             // running. D must wait for the next frame, as any behaviour enabled during a pass
             // does.
             GameObject::Create("D")->AddComponent<Scripted>();
         },
         {"A"},
         {"A", "D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        std::vector<Ref<Scripted>> behaviours;
        for (const char* name : {"A", "B", "C"}) {
            behaviours.push_back(GameObject::Create(name)->AddComponent<Scripted>());
        }
        // Enough behaviours after them that dropping them all clears the lists' dropped entries.
        for (int32_t i = 0; i < 100; ++i) {
            behaviours.push_back(GameObject::Create("E")->AddComponent<Scripted>());
        }
        // Set before the settling frame, so that in the "enabled during the pass" case C is
        // already out of the list when A acts. In the other cases this changes nothing.
        behaviours[2]->set_enabled(!c.cStartsDisabled);
        world().RunFrame(0.02, 0);
        // The closure owns a copy of the act but refers to the vector, which outlives both frames
        // below.
        behaviours[0]->onUpdate = [&behaviours, act = c.act](Scripted& self) {
            // Clearing the handler destroys this closure: take what it holds first.
            const auto run = act;
            auto& list = behaviours;
            // Makes A act once. The second frame then shows the lasting result instead of a repeat
            // of the change.
            self.onUpdate = nullptr;
            run(list);
        };
        const auto updated = [] {
            Lines names;
            // Take empties the journal, so each call reports the frame run since the last one.
            // ".Update" leaves out Start, FixedUpdate and LateUpdate lines.
            for (const std::string& line : Only(CallJournal::Take(), ".Update")) {
                // Keeps the part before the first dot: "A.Scripted.Update" becomes "A".
                const std::string name = line.substr(0, line.find('.'));
                if (name != "E") {
                    names.push_back(name);
                }
            }
            return names;
        };
        CallJournal::Clear();
        world().RunFrame(0.02, 0);
        EXPECT_EQ(updated(), c.thisFrame);
        world().RunFrame(0.02, 0);
        EXPECT_EQ(updated(), c.nextFrame);
    }
}

// Frame calls overridden directly, privately, through a base, or not at all.
class LateOnly : public MonoBehaviour {
    // The override below has no public label, yet the loop must find and call it, since the call
    // goes through the base class.
    ENGINE_TYPE(LateOnly, MonoBehaviour, "Test.LateOnly")

    void LateUpdate() override { CallJournal::Record("LateOnly.LateUpdate"); }
};

// Records the runtime type's name instead of a fixed text, so a call inherited by a derived class
// can be told apart from a call on the base.
class FixedBase : public MonoBehaviour {
    ENGINE_TYPE(FixedBase, MonoBehaviour, "Test.FixedBase")

public:
    void FixedUpdate() override { CallJournal::Record(GetType().get_name() + ".FixedUpdate"); }
};

// Overrides Update itself and inherits FixedUpdate, so its call mask must combine its own override
// with its base's.
class FixedHeir : public FixedBase {
    ENGINE_TYPE(FixedHeir, FixedBase, "Test.FixedHeir")

public:
    void Update() override { CallJournal::Record("FixedHeir.Update"); }
};

// Overrides no frame call, so its mask must be zero. It would leave no line in the journal even if
// called, which is why the mask is checked directly.
class Idle : public MonoBehaviour {
    ENGINE_TYPE(Idle, MonoBehaviour, "Test.Idle")
};

TEST_F(PlayerTest, FrameCallsReachEveryClassThatOverridesThemAndSkipOnlyEmptyOnes) {
    const struct {
        const TypeInfo& type;
        uint8_t calls;
    } cases[] = {
        {LateOnly::StaticType(), TypeInfo::kLateUpdate},
        {FixedBase::StaticType(), TypeInfo::kFixedUpdate},
        {FixedHeir::StaticType(), TypeInfo::kFixedUpdate | TypeInfo::kUpdate},
        {Idle::StaticType(), 0},
        {Scripted::StaticType(), TypeInfo::kFixedUpdate | TypeInfo::kUpdate | TypeInfo::kLateUpdate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.get_name());
        // The mask has one bit per frame call that the type overrides, itself or through a base.
        // FixedHeir, for example, must show the FixedUpdate bit together with the Update bit.
        EXPECT_EQ(c.type.get_frameCalls(), c.calls);
    }
    GameObject::Create("Late")->AddComponent<LateOnly>();
    GameObject::Create("Base")->AddComponent<FixedBase>();
    GameObject::Create("Heir")->AddComponent<FixedHeir>();
    GameObject::Create("Idle")->AddComponent<Idle>();
    world().RunFrame(0.02, 1);
    // Phases outrank creation order: "Late" was made first, but its line comes last because
    // LateUpdate follows the fixed step and Update. The inherited FixedUpdate appears under
    // FixedHeir's name.
    EXPECT_EQ(CallJournal::Take(), (Lines{"FixedBase.FixedUpdate", "FixedHeir.FixedUpdate",
                                          "FixedHeir.Update", "LateOnly.LateUpdate"}));
}

TEST_F(PlayerTest, DisabledBehavioursWaitForStartAndGetNoUpdates) {
    Ref<Scripted> behaviour = GameObject::Create("Idle")->AddComponent<Scripted>();
    // Disabled before any frame has run, so Start is still owed. Clearing the journal next drops
    // the lines from creating and disabling it.
    behaviour->set_enabled(false);
    CallJournal::Clear();
    world().RunFrames(2, 0.02);
    EXPECT_TRUE(CallJournal::Take().empty());
    // Enabling sends OnEnable at once, but the owed Start waits for the next frame and comes just
    // before the first Update.
    behaviour->set_enabled(true);
    world().RunFrame(0.02, 0);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Idle.Scripted.OnEnable", "Idle.Scripted.Start",
                                          "Idle.Scripted.Update", "Idle.Scripted.LateUpdate"}));
}

TEST_F(PlayerTest, AThrowingCallbackIsLoggedAndTheOthersGoOn) {
    world().LoadScene("Main", "Bad Good", [](const testkit::ObjectTree& tree) {
        tree.Add<Faulty>("Bad");
        tree.Add<Scripted>("Good");
    });
    world().RunFrames(2, 0.02, 0);
    // "Update" matches LateUpdate too. Bad keeps getting both calls in both frames, so neither the
    // failed Awake nor a failed Update disables it or holds up Good.
    EXPECT_EQ(Only(CallJournal::Take(), "Update"),
              (Lines{"Bad.Faulty.Update", "Good.Scripted.Update", "Bad.Faulty.LateUpdate",
                     "Good.Scripted.LateUpdate", "Bad.Faulty.Update", "Good.Scripted.Update",
                     "Bad.Faulty.LateUpdate", "Good.Scripted.LateUpdate"}));
    // Three entries for two frames: Awake fails once at load and Update fails once per frame. Each
    // names the class and callback, the error with its text, and the object.
    EXPECT_EQ(TakeLog(), (Lines{"Exception: Faulty::Awake: InvalidOperationError: no start-up (on 'Bad')",
                                "Exception: Faulty::Update: ArgumentError: bad frame (on 'Bad')",
                                "Exception: Faulty::Update: ArgumentError: bad frame (on 'Bad')"}));
}

TEST_F(PlayerTest, DestroyInUpdateKeepsTheObjectUntilTheDestroyPhase) {
    Ref<Scripted> doomed = GameObject::Create("Doomed")->AddComponent<Scripted>();
    Ref<Scripted> watcher = GameObject::Create("Watcher")->AddComponent<Scripted>();
    bool readableInLateUpdate = false;
    // Gets both Starts out of the way before the handlers are set, so the destroy is requested in
    // a frame of ordinary calls.
    world().RunFrame(0.02, 0);
    doomed->onUpdate = [](Scripted& self) { Object::Destroy(self.get_gameObject()); };
    watcher->onLateUpdate = [&](Scripted& self) {
        // Runs after Doomed's Update has asked for the destroy. The reference must still test true
        // and its name must still be readable.
        readableInLateUpdate = doomed && doomed->get_name() == "Doomed";
        // Without this the handler would run again in the last frame, when Doomed is gone. It
        // comes last because clearing the handler destroys the running closure.
        self.onLateUpdate = nullptr;
    };
    CallJournal::Clear();
    world().RunFrame(0.02, 0);
    EXPECT_TRUE(readableInLateUpdate);
    EXPECT_EQ(Only(CallJournal::Take(), "Doomed"),
              (Lines{"Doomed.Scripted.Update", "Doomed.Scripted.LateUpdate", "Doomed.Scripted.OnDisable",
                     "Doomed.Scripted.OnDestroy"}));
    EXPECT_FALSE(doomed);
    // A reference to a destroyed object tests false, and calling through it throws a catchable
    // error.
    EXPECT_THROW(doomed->get_gameObject(), NullReferenceError);
    world().RunFrame(0.02, 0);
    EXPECT_TRUE(Only(CallJournal::Take(), "Doomed").empty());
}

TEST_F(PlayerTest, DestroyedInTheFirstOfTwoTicksLivesThroughTheSecond) {
    Ref<Scripted> doomed = GameObject::Create("Doomed")->AddComponent<Scripted>();
    int steps = 0;
    doomed->onFixedUpdate = [&](Scripted& self) {
        if (++steps == 1) {
            Object::Destroy(self.get_gameObject());
        }
    };
    // Both steps belong to one frame, and the destroy phase comes after them. The request made in
    // step one therefore leaves step two untouched, and the count reaches 2.
    world().RunFrame(0.04, 2);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(doomed);
    world().RunFrame(0.04, 2);
    EXPECT_EQ(steps, 2);
}

TEST_F(PlayerTest, TimedDestroyCountsScaledSeconds) {
    // With steps of 0.25 the clock reads 0.25, 0.5 and 0.75 past the request, so the object
    // survives three frames and goes in the fourth, at exactly 1.0. With 0.3 the fourth reaches
    // 1.2. At half speed a frame adds 0.125, so seven frames make 0.875 and the eighth is due.
    const struct {
        const char* name;
        double dt;
        float timeScale;
        int32_t aliveFrames;  // frames after the request's frame during which it stays
    } cases[] = {
        {"one second in steps of 0.25, due exactly", 0.25, 1.0f, 3},
        {"one second in steps of 0.3", 0.3, 1.0f, 3},
        {"half speed doubles the wait", 0.25, 0.5f, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        // Set after the restart and before the first frame, so the request and the whole wait use
        // the same scale.
        Time::set_timeScale(c.timeScale);
        Ref<Scripted> doomed = GameObject::Create("Doomed")->AddComponent<Scripted>();
        doomed->onUpdate = [](Scripted& self) {
            Object::Destroy(self.get_gameObject(), 1.0f);
            // Asks once; otherwise every later Update would request another timed destroy.
            self.onUpdate = nullptr;
        };
        // The frame that makes the request. Counting of the surviving frames starts with the next
        // one.
        world().RunFrame(c.dt);
        for (int32_t frame = 0; frame < c.aliveFrames; ++frame) {
            world().RunFrame(c.dt);
            EXPECT_TRUE(doomed) << "frame " << frame;
        }
        world().RunFrame(c.dt);
        EXPECT_FALSE(doomed);
        CallJournal::Clear();
    }
}

TEST_F(PlayerTest, ATimedDestroyBeyondTheClockNeverComes) {
    // Infinity and the largest finite float both give a due time that the clock will not reach,
    // and neither may be mistaken for a time already past.
    for (const float seconds : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(seconds);
        RestartWorld();
        world().RunFrame(0.1);
        const Ref<GameObject> kept = GameObject::Create("Kept");
        Object::Destroy(kept, seconds);
        world().RunFrames(5, 0.1);
        EXPECT_TRUE(kept);
        // The request stays queued instead of being dropped, so it still counts as pending.
        EXPECT_EQ(Lifecycle::get_pendingDestroyCount(), 1u);
    }
}

TEST_F(PlayerTest, QuitSendsTheMessageInSceneOrderThenDestroysAllAfterTheFrame) {
    testkit::ObjectTree first = world().LoadScene("First", "A(A1 -A2) B", [](const testkit::ObjectTree& t) {
        t.Add<Scripted>("A1");
        t.Add<Scripted>("A2");                     // never awake: no message
        t.Add<Scripted>("B")->set_enabled(false);  // awake though disabled: gets it
    });
    Ref<Scripted> keeper = GameObject::Create("Keeper")->AddComponent<Scripted>();
    // Keeper is created before C, but once moved out of the ordinary scenes it comes after them in
    // the quit order.
    Object::DontDestroyOnLoad(keeper->get_gameObject());
    testkit::ObjectTree second =
        world().LoadScene("Second", "C", [](const testkit::ObjectTree& t) { t.Add<Root>("C"); });
    world().RunFrame(0.02, 0);
    // The request does not cut the frame short. The remaining callbacks run, and then RunFrame
    // returns false.
    second["C"]->GetComponent<Root>()->onUpdate = [](Scripted&) { Player::get_current()->RequestQuit(); };
    CallJournal::Clear();
    EXPECT_FALSE(world().RunFrame(0.02, 0));
    EXPECT_TRUE(world().get_player().get_hasQuit());
    const Lines journal = CallJournal::Take();
    // The quit message reaches every awake behaviour before the first one is destroyed. B is
    // disabled, so it has no OnDisable line, and A2 never woke, so it appears in neither part.
    const Lines expectedTail{"A1.Scripted.OnApplicationQuit",
                             "B.Scripted.OnApplicationQuit",
                             "C.Root.OnApplicationQuit",
                             "Keeper.Scripted.OnApplicationQuit",
                             "A1.Scripted.OnDisable",
                             "A1.Scripted.OnDestroy",
                             "B.Scripted.OnDestroy",
                             "C.Root.OnDisable",
                             "C.Root.OnDestroy",
                             "Keeper.Scripted.OnDisable",
                             "Keeper.Scripted.OnDestroy"};
    // Must stop the test on failure, because the subtraction below would otherwise step back past
    // the start of the journal.
    ASSERT_GE(journal.size(), expectedTail.size());
    EXPECT_EQ(Lines(journal.end() - static_cast<std::ptrdiff_t>(expectedTail.size()), journal.end()),
              expectedTail);
    // The three are A1, C and Keeper: B is disabled and A2 is inactive.
    EXPECT_EQ(Only(journal, "LateUpdate").size(), 3u);  // the quitting frame ran to its end
    EXPECT_FALSE(first["A"]);
    EXPECT_FALSE(second["C"]);
    EXPECT_FALSE(keeper);
    // After a quit no frame runs, so the result is 0 and the frame count below stays at 2, from
    // the settling frame and the quitting one.
    EXPECT_EQ(world().RunFrames(5, 0.02), 0);
    EXPECT_EQ(Time::get_frameCount(), 2);
}

TEST_F(PlayerTest, ApplicationQuitEndsTheLoopAfterTheFrame) {
    Ref<Scripted> quitter = GameObject::Create("Quitter")->AddComponent<Scripted>();
    quitter->onUpdate = [](Scripted&) { Application::Quit(); };
    CallJournal::Clear();
    // Three frames are asked for and one is run: the quitting frame counts, and the other two
    // never start.
    EXPECT_EQ(world().RunFrames(3, 0.02, 0), 1);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Quitter.Scripted.Start", "Quitter.Scripted.Update",
                                          "Quitter.Scripted.LateUpdate", "Quitter.Scripted.OnApplicationQuit",
                                          "Quitter.Scripted.OnDisable", "Quitter.Scripted.OnDestroy"}));
}

TEST_F(PlayerTest, ScreenRequestsApplyAtTheNextFrameStart) {
    Ref<Scripted> asker = GameObject::Create("Asker")->AddComponent<Scripted>();
    int32_t widthInLateUpdate = 0;
    asker->onUpdate = [](Scripted& self) {
        Screen::SetResolution(800, 600, false);
        self.onUpdate = nullptr;
    };
    asker->onLateUpdate = [&](Scripted&) { widthInLateUpdate = Screen::get_width(); };
    world().RunFrame(0.02, 0);
    // The request was made earlier in this same frame, yet the old width still shows, so code
    // later in a frame never sees the size change under it.
    EXPECT_EQ(widthInLateUpdate, 1280);
    EXPECT_FALSE(world().get_player().get_screenChanged());
    world().RunFrame(0.02, 0);
    EXPECT_EQ(widthInLateUpdate, 800);
    // The change flag is up for just the frame that applied the new size, and the next frame
    // lowers it again.
    EXPECT_TRUE(world().get_player().get_screenChanged());
    world().RunFrame(0.02, 0);
    EXPECT_FALSE(world().get_player().get_screenChanged());
}

TEST_F(PlayerTest, FocusAndPauseReachTheLiveBehavioursInSceneOrder) {
    world().LoadScene("Main", "A -Off B", [](const testkit::ObjectTree& t) {
        t.Add<Scripted>("A");
        t.Add<Scripted>("Off");
        t.Add<Scripted>("B");
        // A second, disabled behaviour on the same object. B must appear once per message, so
        // focus and pause skip disabled behaviours, unlike the quit message.
        t.Add<Scripted>("B")->set_enabled(false);
    });
    CallJournal::Clear();
    world().get_player().SendApplicationFocus(false);
    EXPECT_FALSE(Application::get_isFocused());
    world().get_player().SendApplicationPause(true);
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"A.Scripted.OnApplicationFocus(False)", "B.Scripted.OnApplicationFocus(False)",
                     "A.Scripted.OnApplicationPause(True)", "B.Scripted.OnApplicationPause(True)"}));
}

TEST_F(PlayerTest, PhasesAndTheirHooksRunInOrder) {
    Player& player = world().get_player();
    // Listed from the last phase to the first, so hooks are registered in the reverse of the order
    // expected below. A loop that ran them by registration would fail.
    const struct {
        FramePhase phase;
        const char* name;
    } phases[] = {
        {FramePhase::Pacing, "Pacing"},         {FramePhase::EndOfFrame, "EndOfFrame"},
        {FramePhase::Render, "Render"},         {FramePhase::Destroy, "Destroy"},
        {FramePhase::Audio, "Audio"},           {FramePhase::LateUpdate, "LateUpdate hook"},
        {FramePhase::Animation, "Animation"},   {FramePhase::Coroutines, "Coroutines"},
        {FramePhase::Update, "Update hook"},    {FramePhase::UiInput, "UiInput"},
        {FramePhase::FixedSteps, "FixedSteps"}, {FramePhase::Scenes, "Scenes"},
        {FramePhase::Input, "Input"},           {FramePhase::Platform, "Platform"},
        {FramePhase::Begin, "Begin"},
    };
    for (const auto& p : phases) {
        const std::string name = p.name;
        player.AddPhaseHook(p.phase, name, [name] { CallJournal::Record(name); });
    }
    Ref<Scripted> host = GameObject::Create("Host")->AddComponent<Scripted>();
    Ref<Scripted> victim = GameObject::Create("Victim")->AddComponent<Scripted>();
    // Three waits that resume at different points of one frame: the plain wait after Update, the
    // end-of-frame wait after Render, and the fixed wait after the fixed step.
    host->StartCoroutine(Repeat("frame wait", 2, nullptr));
    host->StartCoroutine(Repeat("end of frame", 2, WaitForEndOfFrame()));
    host->StartCoroutine(Repeat("fixed wait", 1, WaitForFixedUpdate()));
    // The destroy is asked for in Update, but Victim still gets LateUpdate. Its OnDisable and
    // OnDestroy come between the Audio and Destroy hooks, so a Destroy hook sees the removals
    // done.
    host->onUpdate = [victim](Scripted&) { Object::Destroy(victim->get_gameObject()); };
    CallJournal::Clear();
    world().RunFrame(0.02, 1);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Begin",
                                          "Platform",
                                          "Input",
                                          "Scenes",
                                          "Host.Scripted.Start",
                                          "Victim.Scripted.Start",
                                          "Host.Scripted.FixedUpdate",
                                          "Victim.Scripted.FixedUpdate",
                                          "FixedSteps",
                                          "fixed wait@1",
                                          "UiInput",
                                          "Host.Scripted.Update",
                                          "Victim.Scripted.Update",
                                          "Update hook",
                                          "frame wait@1",
                                          "Coroutines",
                                          "Animation",
                                          "Host.Scripted.LateUpdate",
                                          "Victim.Scripted.LateUpdate",
                                          "LateUpdate hook",
                                          "Audio",
                                          "Victim.Scripted.OnDisable",
                                          "Victim.Scripted.OnDestroy",
                                          "Destroy",
                                          "Render",
                                          "end of frame@1",
                                          "EndOfFrame",
                                          "Pacing"}));
}

TEST_F(PlayerTest, HooksRunByOrderAndSurviveFailuresAndRemovals) {
    Player& player = world().get_player();
    // Filled in further down, after the remover is registered. The remover captures it by
    // reference and so reads the real id when it runs.
    Player::HookId later = 0;
    player.AddPhaseHook(
        FramePhase::Update, "second", [] { CallJournal::Record("second"); }, 5);
    // Registered without an order, as the remover is, and both run between the orders -1 and 5.
    // The remover comes after the failing hook and must still be called.
    player.AddPhaseHook(FramePhase::Update, "Test::Thrower",
                        [] { throw InvalidOperationError("hook failed"); });
    player.AddPhaseHook(FramePhase::Update, "remover", [&] {
        CallJournal::Record("remover");
        Player::get_current()->RemovePhaseHook(later);
    });
    // Order 9 puts it last, so the remover takes it out in the first frame before its turn and it
    // never records a line.
    later = player.AddPhaseHook(
        FramePhase::Update, "removed", [] { CallJournal::Record("removed"); }, 9);
    player.AddPhaseHook(
        FramePhase::Update, "first", [] { CallJournal::Record("first"); }, -1);
    world().RunFrames(2, 0.02, 0);
    // Sorted by order, not by registration: "first" has -1 and was added last. The second frame
    // repeats the lines, so removing an id that is already gone does no harm.
    EXPECT_EQ(CallJournal::Take(), (Lines{"first", "remover", "second", "first", "remover", "second"}));
    EXPECT_EQ(TakeLog(), (Lines{"Exception: Test::Thrower: InvalidOperationError: hook failed",
                                "Exception: Test::Thrower: InvalidOperationError: hook failed"}));
    // An id that is no longer registered gives false instead of an error, while an empty callback
    // is refused as soon as it is added.
    EXPECT_FALSE(player.RemovePhaseHook(later));
    EXPECT_THROW(player.AddPhaseHook(FramePhase::Begin, "null", nullptr), ArgumentNullError);
}

TEST_F(PlayerTest, AFrameCannotRunInsideAFrameAndOnlyOnePlayerExists) {
    Ref<Scripted> host = GameObject::Create("Host")->AddComponent<Scripted>();
    bool refused = false;
    host->onUpdate = [&](Scripted&) {
        try {
            Player::get_current()->RunFrame({0.02, 0});
        } catch (const InvalidOperationError&) {
            refused = true;
        }
    };
    world().RunFrame(0.02, 0);
    EXPECT_TRUE(refused);
    EXPECT_THROW(Player(), InvalidOperationError);
    // The refused constructor must leave the existing player as the current one.
    EXPECT_EQ(Player::get_current(), &world().get_player());
}

}  // namespace
}  // namespace engine::runtimetest
