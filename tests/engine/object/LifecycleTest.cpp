// Message order: activation batches, deactivation, enabled switches, destruction, catch boundaries.
#include "engine/object/Lifecycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/LogType.h"
#include "engine/object/ProjectSettings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

using testkit::CallJournal;
using testkit::JournalBehaviour;
using Lines = std::vector<std::string>;

// These tests drive object trees through activation, deactivation, enabled switches, reparenting
// and destruction, and compare the exact sequence of callbacks with an expected list. Small
// JournalBehaviour subclasses write "Object.Class.Callback" lines into the shared CallJournal.
// Take hands those lines over and empties the journal, so an expectation covers just what happened
// since the previous Take or Clear. RecordingObserver collects a second list from the
// notifications Lifecycle sends. A test that needs several components in place before the first
// one wakes builds them under ActivationSuspension and then calls RunActivationBatch itself.
class Clock : public JournalBehaviour {
    ENGINE_TYPE(Clock, JournalBehaviour, "Test.Clock")
};

// Has a type name of its own, so its journal lines differ from Clock's while its base is still the
// class named in the execution order.
class FastClock : public Clock {
    ENGINE_TYPE(FastClock, Clock, "Test.FastClock")
};

class Root : public JournalBehaviour {
    ENGINE_TYPE(Root, JournalBehaviour, "Test.Root")
};

// No test lists this class in the execution order, so in a sorted batch its callbacks come after
// those of the listed classes.
class Plain : public JournalBehaviour {
    ENGINE_TYPE(Plain, JournalBehaviour, "Test.Plain")
};

// Runs a test-chosen action inside one of its callbacks.
class Hook : public JournalBehaviour {
    ENGINE_TYPE(Hook, JournalBehaviour, "Test.Hook")

public:
    // Each of the three actions is optional, and an empty one leaves the callback as a plain
    // journal entry. The running component is passed in, so a lambda need not capture a reference
    // to it.
    std::function<void(Hook&)> onAwake;
    std::function<void(Hook&)> onEnable;
    std::function<void(Hook&)> onDestroy;

    // The note comes before the action, so lines caused by the action follow this component's own
    // line in the journal. The test that adds a component inside Awake depends on that order.
    void Awake() override {
        Note("Awake");
        if (onAwake) {
            onAwake(*this);
        }
    }
    void OnEnable() override {
        Note("OnEnable");
        if (onEnable) {
            onEnable(*this);
        }
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) {
            onDestroy(*this);
        }
    }
};

class Thrower : public JournalBehaviour {
    ENGINE_TYPE(Thrower, JournalBehaviour, "Test.Thrower")

public:
    // The note is written before the throw, so the journal shows that Awake was entered even
    // though it never returns normally.
    void Awake() override {
        Note("Awake");
        throw InvalidOperationError("boom");
    }
};

// Hears that its object left the active hierarchy (what engine components reset on).
class Resettable : public JournalBehaviour {
    ENGINE_TYPE(Resettable, JournalBehaviour, "Test.Resettable")

protected:
    // Journaled separately from OnDisable because the two reach different sets of components: a
    // disabled but awake component gets this one alone.
    void OnLeftActiveHierarchy() override { Note("LeftActiveHierarchy"); }
};

// Tests pass Lifecycle the address of a local instance, so they must call SetObserver(nullptr)
// before the test body ends, or the pointer would outlive the observer.
struct RecordingObserver : LifecycleObserver {
    Lines events;
    void BehaviourEnabled(MonoBehaviour& b, bool first) override {
        // The sequence number is appended for first and later enables alike, which shows that it
        // is kept: the same behaviour reports "A.first-enable#1" and later "A.enable#1".
        events.push_back(b.get_name() + (first ? ".first-enable#" : ".enable#") +
                         std::to_string(b.get_firstEnableSequence()));
    }
    void BehaviourDisabled(MonoBehaviour& b) override { events.push_back(b.get_name() + ".disable"); }
    void BehaviourDeactivated(MonoBehaviour& b) override { events.push_back(b.get_name() + ".deactivate"); }
    void BehaviourDestroyed(MonoBehaviour& b) override { events.push_back(b.get_name() + ".destroy"); }
};

using LifecycleTest = testkit::ObjectWorldTest;

// Components are added in a scrambled order so that only sorting can give the expected list. The
// tree walk is World, A, A1, B. A1's FastClock therefore precedes B's Clock, and World's Root
// precedes A's Root although A's was added first.
TEST_F(LifecycleTest, BatchSortsByExecutionOrderThenTreeThenComponent) {
    ProjectSettings::set_executionOrder({"Clock", "Root"});
    testkit::ObjectTree tree = testkit::BuildTree("World(A(A1) B)");
    {
        // While this lives, adding components to active objects calls nothing, which leaves them
        // all for one batch to sort.
        ActivationSuspension building;
        tree.Add<Plain>("World");
        tree.Add<Root>("A");
        tree.Add<Plain>("A1");
        tree.Add<FastClock>("A1");  // unlisted: takes its listed base's place
        tree.Add<Clock>("B");
        tree.Add<Plain>("B")->set_enabled(false);
        tree.Add<Root>("World");
        EXPECT_TRUE(CallJournal::Take().empty());
    }
    // Each component gets Awake and OnEnable as a pair before the next one starts, not in two
    // passes: World's Root is already enabled when A's Root awakes.
    Lifecycle::RunActivationBatch(tree.get_roots());
    EXPECT_EQ(CallJournal::Take(),
              (Lines{
                  "A1.FastClock.Awake", "A1.FastClock.OnEnable", "B.Clock.Awake", "B.Clock.OnEnable",
                  "World.Root.Awake", "World.Root.OnEnable", "A.Root.Awake", "A.Root.OnEnable",
                  "World.Plain.Awake", "World.Plain.OnEnable", "A1.Plain.Awake", "A1.Plain.OnEnable",
                  "B.Plain.Awake",  // disabled: awake, not enabled
              }));
    Lifecycle::RunActivationBatch(tree.get_roots());
    EXPECT_TRUE(CallJournal::Take().empty());  // a second batch finds everything live
}

TEST_F(LifecycleTest, DeactivationDisablesPreOrderAndReactivationOnlyEnables) {
    // A leading minus builds an object inactive, so C2 starts switched off and keeps its child H
    // asleep.
    testkit::ObjectTree tree = testkit::BuildTree("P(C1(G) -C2(H) C3)");
    for (const char* name : {"P", "C1", "G", "C2", "H", "C3"}) {
        tree.Add<Plain>(name);
    }
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"P.Plain.Awake", "P.Plain.OnEnable", "C1.Plain.Awake", "C1.Plain.OnEnable",
                     "G.Plain.Awake", "G.Plain.OnEnable", "C3.Plain.Awake", "C3.Plain.OnEnable"}));

    // C2 and H give no line because they were never awake or enabled.
    tree["P"]->SetActive(false);
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"P.Plain.OnDisable", "C1.Plain.OnDisable", "G.Plain.OnDisable", "C3.Plain.OnDisable"}));
    // Deactivating a parent leaves the child's own flag alone and changes only the combined state.
    // That is what lets C1 and G come back when P is switched on again.
    EXPECT_TRUE(tree["C1"]->get_activeSelf());
    EXPECT_FALSE(tree["C1"]->get_activeInHierarchy());
    EXPECT_FALSE(tree["G"]->get_activeInHierarchy());

    // Awake runs once per component, so only OnEnable follows here. C2 stays off because its own
    // flag is still false.
    tree["P"]->SetActive(true);
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"P.Plain.OnEnable", "C1.Plain.OnEnable", "G.Plain.OnEnable", "C3.Plain.OnEnable"}));

    tree["C2"]->SetActive(true);  // created inactive: wakes at its first activation
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"C2.Plain.Awake", "C2.Plain.OnEnable", "H.Plain.Awake", "H.Plain.OnEnable"}));
    // Setting a flag to the value it already has is not a transition and calls nothing.
    tree["C2"]->SetActive(true);
    EXPECT_TRUE(CallJournal::Take().empty());
}

TEST_F(LifecycleTest, AddComponentAndEnabledSwitchesCallAtOnce) {
    testkit::ObjectTree tree = testkit::BuildTree("On -Off");
    Ref<Plain> live = tree.Add<Plain>("On");
    EXPECT_EQ(CallJournal::Take(), (Lines{"On.Plain.Awake", "On.Plain.OnEnable"}));
    // Three calls make two transitions: the repeated false is ignored, so one OnDisable and one
    // OnEnable are expected.
    live->set_enabled(false);
    live->set_enabled(false);
    live->set_enabled(true);
    EXPECT_EQ(CallJournal::Take(), (Lines{"On.Plain.OnDisable", "On.Plain.OnEnable"}));
    EXPECT_TRUE(live->get_isActiveAndEnabled());

    // On an inactive object the switch only changes the stored flag. The callbacks wait for the
    // first activation, which then runs Awake and OnEnable together.
    Ref<Plain> dormant = tree.Add<Plain>("Off");
    dormant->set_enabled(false);
    dormant->set_enabled(true);
    EXPECT_TRUE(CallJournal::Take().empty());
    EXPECT_FALSE(dormant->get_isActiveAndEnabled());
    tree["Off"]->SetActive(true);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Off.Plain.Awake", "Off.Plain.OnEnable"}));
}

TEST_F(LifecycleTest, LeavingTheActiveHierarchyReachesAwakeComponentsEnabledOrNot) {
    testkit::ObjectTree tree = testkit::BuildTree("P(On Off -Asleep)");
    tree.Add<Resettable>("On");
    tree.Add<Resettable>("Off")->set_enabled(false);
    tree.Add<Resettable>("Asleep");  // never awake: nothing to drop
    CallJournal::Clear();

    // Switching enabled on an active object must not report LeftActiveHierarchy, because the
    // object itself has not left.
    tree["Off"]->GetComponent<Resettable>()->set_enabled(true);
    tree["Off"]->GetComponent<Resettable>()->set_enabled(false);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Off.Resettable.OnEnable", "Off.Resettable.OnDisable"}));

    // Both calls for On arrive before Off is reached. Off gets no OnDisable, since it was already
    // disabled, and Asleep hears nothing.
    tree["P"]->SetActive(false);
    EXPECT_EQ(CallJournal::Take(), (Lines{"On.Resettable.OnDisable", "On.Resettable.LeftActiveHierarchy",
                                          "Off.Resettable.LeftActiveHierarchy"}));
    // Off is still disabled by its own flag, so only On is enabled again.
    tree["P"]->SetActive(true);
    EXPECT_EQ(CallJournal::Take(), (Lines{"On.Resettable.OnEnable"}));

    // Destruction ends in OnDestroy and sends no LeftActiveHierarchy. Off skips OnDisable because
    // it was not enabled, and Asleep gets no OnDestroy because it never woke.
    Object::DestroyImmediate(tree["P"]);
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"On.Resettable.OnDisable", "On.Resettable.OnDestroy", "Off.Resettable.OnDestroy"}));
}

TEST_F(LifecycleTest, ReparentingAcrossActivityRunsTheCallbacks) {
    testkit::ObjectTree tree = testkit::BuildTree("-Shelf Mover");
    tree.Add<Plain>("Mover");
    CallJournal::Clear();
    // The new parent is inactive, so the move alone takes Mover out of the active hierarchy and
    // disables its component.
    tree["Mover"]->get_transform()->SetParent(tree["Shelf"]->get_transform());
    EXPECT_EQ(CallJournal::Take(), (Lines{"Mover.Plain.OnDisable"}));
    EXPECT_FALSE(tree["Mover"]->get_activeInHierarchy());
    // An empty parent reference makes Mover a root again. It has been awake before, so just
    // OnEnable follows.
    tree["Mover"]->get_transform()->SetParent(Ref<Transform>());
    EXPECT_EQ(CallJournal::Take(), (Lines{"Mover.Plain.OnEnable"}));
}

TEST_F(LifecycleTest, NothingInADormantSceneWakesUntilItsRootsMoveOut) {
    const Scene loaded = SceneList::get_activeScene();
    const Scene dormant = SceneList::CreateDormant("staging");
    testkit::ObjectTree tree = testkit::BuildTree("Asset(-Part) Live");
    // Moving a root takes its whole subtree along, which is why the child Part reports the dormant
    // scene next.
    SceneList::MoveRootToScene(tree["Asset"], dormant);
    EXPECT_EQ(tree["Part"]->get_scene(), dormant);
    EXPECT_FALSE(dormant.get_isLoaded());
    EXPECT_EQ(SceneList::get_loadedScenes(), (std::vector<Scene>{loaded}));

    // Every route that wakes objects elsewhere leaves these alone.
    tree.Add<Plain>("Asset");
    tree.Add<Plain>("Part");
    // The flag is stored although nothing wakes, and Part's lines in the final list depend on it.
    tree["Part"]->SetActive(true);
    Lifecycle::RunActivationBatch(tree.get_roots());
    // Live joins the dormant scene through its new parent before it gets a component, so the Add
    // that follows stays silent too.
    tree["Live"]->get_transform()->SetParent(tree["Asset"]->get_transform());
    tree.Add<Plain>("Live");
    EXPECT_TRUE(CallJournal::Take().empty());
    EXPECT_THROW(SceneList::set_activeScene(dormant), ArgumentError);

    // Objects can be made straight into a dormant scene, never into one that is gone.
    const Ref<GameObject> made = GameObject::Create("Made", dormant);
    made->AddComponent<Plain>();
    EXPECT_EQ(made->get_scene(), dormant);
    EXPECT_TRUE(CallJournal::Take().empty());
    const Scene gone = SceneList::Create("gone");
    SceneList::MarkUnloaded(gone);
    EXPECT_THROW(GameObject::Create("Late", gone), ArgumentError);

    // Part and Live move out with their root Asset and appear in tree order. Made stays behind in
    // the dormant scene and has no line in the list.
    SceneList::MoveRootToScene(tree["Asset"], loaded);
    Lifecycle::RunActivationBatch(tree.get_roots());
    EXPECT_EQ(CallJournal::Take(), (Lines{"Asset.Plain.Awake", "Asset.Plain.OnEnable", "Part.Plain.Awake",
                                          "Part.Plain.OnEnable", "Live.Plain.Awake", "Live.Plain.OnEnable"}));
}

TEST_F(LifecycleTest, DeferredDestroyKeepsObjectsReadableUntilThePhase) {
    testkit::ObjectTree tree = testkit::BuildTree("Doomed(Kid -Sleeper) Other");
    tree.Add<Plain>("Doomed");
    tree.Add<Plain>("Kid");
    tree.Add<Plain>("Sleeper");  // never awake
    Ref<Plain> disabled = tree.Add<Plain>("Other");
    disabled->set_enabled(false);
    CallJournal::Clear();

    // The two requests make two pending entries: a queued object counts once, however many
    // descendants go with it.
    Object::Destroy(tree["Doomed"]);
    Object::Destroy(disabled);
    EXPECT_TRUE(tree["Doomed"]);
    EXPECT_EQ(tree["Kid"]->get_name(), "Kid");
    EXPECT_EQ(Lifecycle::get_pendingDestroyCount(), 2u);
    EXPECT_TRUE(CallJournal::Take().empty());

    // The doomed tree is handled in two passes, first OnDisable for Doomed and Kid, then OnDestroy
    // for both, so no object in it is destroyed while another is still enabled. Sleeper gets no
    // callback but is destroyed all the same.
    Lifecycle::RunDueDestroys();
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"Doomed.Plain.OnDisable", "Kid.Plain.OnDisable", "Doomed.Plain.OnDestroy",
                     "Kid.Plain.OnDestroy", "Other.Plain.OnDestroy"}));
    EXPECT_FALSE(tree["Doomed"]);
    EXPECT_FALSE(tree["Sleeper"]);
    EXPECT_FALSE(disabled);
    EXPECT_TRUE(tree["Other"]);
    // The transform is the one component left once Plain is gone.
    EXPECT_EQ(tree["Other"]->get_componentCount(), 1);
    EXPECT_THROW(tree["Kid"]->get_transform(), NullReferenceError);
    EXPECT_EQ(tree["Other"]->get_scene().get_rootCount(), 1);
}

TEST_F(LifecycleTest, ObjectsMovedUnderADyingTreeByItsCallbacksGetTheirOwnCallbacks) {
    RecordingObserver observer;
    Lifecycle::SetObserver(&observer);
    testkit::ObjectTree tree = testkit::BuildTree("Doomed Stray(Kid)");
    Ref<Hook> hook = tree.Add<Hook>("Doomed");
    tree.Add<Plain>("Stray");
    tree.Add<Plain>("Kid");
    const Ref<GameObject> stray = tree["Stray"];
    // Stray is attached after the OnDisable pass over Doomed has finished. It therefore needs a
    // disable and destroy round of its own, covering its child Kid as well; without one, both
    // would vanish while enabled. The reference is captured by value, so the lambda holds its own
    // handle.
    hook->onDestroy = [stray](Hook& self) { stray->get_transform()->SetParent(self.get_transform()); };
    CallJournal::Clear();
    observer.events.clear();
    Object::DestroyImmediate(tree["Doomed"]);
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"Doomed.Hook.OnDisable", "Doomed.Hook.OnDestroy", "Stray.Plain.OnDisable",
                     "Kid.Plain.OnDisable", "Stray.Plain.OnDestroy", "Kid.Plain.OnDestroy"}));
    EXPECT_EQ(observer.events,
              (Lines{"Doomed.disable", "Doomed.deactivate", "Doomed.destroy", "Stray.disable",
                     "Stray.deactivate", "Kid.disable", "Kid.deactivate", "Stray.destroy", "Kid.destroy"}));
    EXPECT_FALSE(stray);
    EXPECT_FALSE(tree["Kid"]);
    Lifecycle::SetObserver(nullptr);
}

// The delay of 0.5 seconds is 500'000 on this clock, so the object falls due at 1'000'000 +
// 500'000 = 1'500'000. One unit earlier it must survive, and at exactly that value it must go.
TEST_F(LifecycleTest, TimedDestroyWaitsForTheClock) {
    Ref<GameObject> object = GameObject::Create("Timed");
    Lifecycle::set_destroyClock(1'000'000);
    Object::Destroy(object, 0.5f);
    Lifecycle::set_destroyClock(1'499'999);
    Lifecycle::RunDueDestroys();
    EXPECT_TRUE(object);
    Lifecycle::set_destroyClock(1'500'000);
    Lifecycle::RunDueDestroys();
    EXPECT_FALSE(object);
    EXPECT_EQ(Lifecycle::get_pendingDestroyCount(), 0u);
}

TEST_F(LifecycleTest, DestroyRequestsMadeDuringThePhaseWaitForTheNext) {
    testkit::ObjectTree tree = testkit::BuildTree("First Second");
    Ref<Hook> hook = tree.Add<Hook>("First");
    const Ref<GameObject> second = tree["Second"];
    // This request is made while the phase is already running. Second therefore outlives the first
    // RunDueDestroys and goes in the next one.
    hook->onDestroy = [second](Hook&) { Object::Destroy(second); };
    Object::Destroy(tree["First"]);
    Lifecycle::RunDueDestroys();
    EXPECT_FALSE(tree["First"]);
    EXPECT_TRUE(second);
    Lifecycle::RunDueDestroys();
    EXPECT_FALSE(second);
}

TEST_F(LifecycleTest, CallbacksSeeChangesMadeByEarlierOnes) {
    testkit::ObjectTree tree = testkit::BuildTree("Box");
    Ref<Hook> first;
    Ref<Plain> victim;
    Ref<Plain> later;
    {
        ActivationSuspension building;
        first = tree.Add<Hook>("Box");
        victim = tree.Add<Plain>("Box");
        later = tree.Add<Plain>("Box");
    }
    // The action is attached after the suspension has ended and still takes effect, so leaving
    // that scope wakes nothing by itself. Deactivating the object from its own Awake also cancels
    // the hook's OnEnable and the waking of the component behind it.
    first->onAwake = [&](Hook& self) {
        Object::DestroyImmediate(victim);
        self.get_gameObject()->SetActive(false);
    };
    Lifecycle::RunActivationBatch(tree.get_roots());
    EXPECT_EQ(CallJournal::Take(), (Lines{"Box.Hook.Awake"}));  // the victim never woke: no OnDestroy
    EXPECT_FALSE(victim);
    EXPECT_FALSE(later->get_awakeCalled());
    first->onAwake = nullptr;
    // The hook has had its Awake and is only enabled, while the component the batch never reached
    // now gets both calls.
    tree["Box"]->SetActive(true);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Box.Hook.OnEnable", "Box.Plain.Awake", "Box.Plain.OnEnable"}));
}

TEST_F(LifecycleTest, AComponentAddedInAwakeIsAwakeBeforeAddComponentReturns) {
    testkit::ObjectTree tree = testkit::BuildTree("Box");
    Ref<Hook> hook;
    {
        ActivationSuspension building;
        hook = tree.Add<Hook>("Box");
    }
    hook->onAwake = [](Hook& self) {
        self.get_gameObject()->AddComponent<Plain>();
        // This marker separates what happens inside AddComponent from what follows it. Plain's
        // Awake and OnEnable come before it, and the hook's own OnEnable waits until its Awake has
        // returned.
        CallJournal::Record("returned");
    };
    Lifecycle::RunActivationBatch(tree.get_roots());
    EXPECT_EQ(CallJournal::Take(), (Lines{"Box.Hook.Awake", "Box.Plain.Awake", "Box.Plain.OnEnable",
                                          "returned", "Box.Hook.OnEnable"}));
}

TEST_F(LifecycleTest, AThrowingCallbackIsLoggedAndTheRestGoesOn) {
    testkit::ObjectTree tree = testkit::BuildTree("Crate");
    {
        ActivationSuspension building;
        tree.Add<Thrower>("Crate");
        tree.Add<Plain>("Crate");
    }
    // The exception ends only the Awake that threw. The same component still gets OnEnable, and
    // the next component wakes as usual.
    Lifecycle::RunActivationBatch(tree.get_roots());
    EXPECT_EQ(CallJournal::Take(), (Lines{"Crate.Thrower.Awake", "Crate.Thrower.OnEnable",
                                          "Crate.Plain.Awake", "Crate.Plain.OnEnable"}));
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Exception);
    EXPECT_EQ(log[0].text, "Thrower::Awake: InvalidOperationError: boom (on 'Crate')");
    // The failed Awake still counts as done, so Thrower is disabled like any enabled component.
    tree["Crate"]->SetActive(false);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Crate.Thrower.OnDisable", "Crate.Plain.OnDisable"}));
}

TEST_F(LifecycleTest, CallbackExceptionsReachTheLogByDefault) {
    // With no handler set, the message takes the default route, where LogCapture can pick it up.
    SetEngineLogHandler(nullptr);
    test::LogCapture log;
    GameObject::Create("Crate")->AddComponent<Thrower>();
    EXPECT_EQ(log.Expect(LogType::Exception, "Thrower::Awake: InvalidOperationError: boom (on 'Crate')"), 1);
    // The journal is shared, and this test has not read Thrower's lines from it, so they are
    // dropped here.
    CallJournal::Clear();
}

TEST_F(LifecycleTest, TheObserverHearsEachTransitionInOrder) {
    RecordingObserver observer;
    Lifecycle::SetObserver(&observer);
    testkit::ObjectTree tree = testkit::BuildTree("A B");
    Ref<Plain> a = tree.Add<Plain>("A");
    Ref<Plain> b = tree.Add<Plain>("B");
    b->set_enabled(false);
    tree["B"]->SetActive(false);  // disabled behaviours still stop their routines
    a->set_enabled(false);
    a->set_enabled(true);
    // Destroying an enabled behaviour reports disable, deactivate and destroy in that order,
    // although the object was never switched off beforehand.
    Object::DestroyImmediate(tree["A"]);
    EXPECT_EQ(observer.events, (Lines{"A.first-enable#1", "B.first-enable#2", "B.disable", "B.deactivate",
                                      "A.disable", "A.enable#1", "A.disable", "A.deactivate", "A.destroy"}));
    Lifecycle::SetObserver(nullptr);
}

TEST_F(LifecycleTest, TheTransformCannotBeDestroyedAlone) {
    Ref<GameObject> object = GameObject::Create("Solid");
    // The request is refused with a logged error instead of an exception, and the transform stays
    // usable.
    Object::DestroyImmediate(object->get_transform());
    EXPECT_TRUE(object->get_transform());
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Error);
    EXPECT_NE(log[0].text.find("'Solid'"), std::string::npos);
}

}  // namespace
}  // namespace engine
