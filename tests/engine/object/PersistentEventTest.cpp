// Persistent events: data listeners by mode first, then runtime listeners; failures logged, others run.
#include "engine/object/PersistentEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

// One log shared by Settings and the lambdas below. The static outlives a single test, so the
// fixture empties it, and tests compare the whole list to check the order of calls as well as
// their content.
Lines& Heard() {
    static Lines heard;
    return heard;
}

class Settings : public MonoBehaviour {
    ENGINE_TYPE(Settings, MonoBehaviour, "Test.SettingsPanel")

public:
    // A persistent listener names its method by string, and that string is looked up among the
    // names listed here. "OnVolume" is not listed, which is how a later test gets its missing
    // method.
    static void Reflect(Reflector<Settings>& v) {
        v.method("OnMusicChanged", &Settings::OnMusicChanged)
            .method("Show", &Settings::Show)
            .method("Click", &Settings::Click)
            .method("Mute", &Settings::Mute)
            .method("Focus", &Settings::Focus)
            .method("Break", &Settings::Break);
    }
    // std::to_string prints six decimals, so 0.25f is recorded as "music 0.250000". The tests use
    // values that binary floats hold exactly, which keeps the text predictable.
    void OnMusicChanged(float volume) { Heard().push_back("music " + std::to_string(volume)); }
    void Show(std::string panel) { Heard().push_back("show " + panel); }
    void Click() { Heard().push_back("click"); }
    void Mute(bool muted) { Heard().push_back(muted ? "muted" : "unmuted"); }
    // The handle is tested before use because -> on a null Ref raises.
    void Focus(Ref<GameObject> target) {
        Heard().push_back("focus " + (target ? target->get_name() : "none"));
    }
    // Takes a float so that a Dynamic listener finds it; the failure then comes from inside the
    // call and not from the lookup.
    void Break(float) { throw InvalidOperationError("broken slider"); }
};

// A plain struct outside the object system, bound by address, so it must be alive whenever the
// event is invoked.
struct Counter {
    int calls = 0;
    void Hit(float) { ++calls; }
};

class PersistentEventTest : public testkit::ObjectWorldTest {
protected:
    // The base fixture is set up before any object is created. Clearing the log here keeps lines
    // of an earlier test in the same process out of this one.
    void SetUp() override {
        ObjectWorldTest::SetUp();
        Heard().clear();
        panel = GameObject::Create("Panel")->AddComponent<Settings>();
    }
    Ref<Settings> panel;
};

// Only the Dynamic listener receives the 0.25 passed to Invoke. String, Bool and Object listeners
// receive the Variant stored with them, and Void calls the method with no argument.
TEST_F(PersistentEventTest, DataListenersGetTheirArgumentByMode) {
    PersistentEvent<float> changed;
    changed.AddPersistentListener({panel, "OnMusicChanged", PersistentListenerMode::Dynamic, Variant()});
    changed.AddPersistentListener({panel, "Show", PersistentListenerMode::String, Variant("options")});
    changed.AddPersistentListener({panel, "Click", PersistentListenerMode::Void, Variant()});
    changed.AddPersistentListener({panel, "Mute", PersistentListenerMode::Bool, Variant(true)});
    changed.AddPersistentListener(
        {panel, "Focus", PersistentListenerMode::Object, Variant(Ref<GameObject>(panel->get_gameObject()))});
    // A null handle is still a valid stored argument: the listener is not skipped, and Focus runs
    // and records "none".
    changed.AddPersistentListener(
        {panel, "Focus", PersistentListenerMode::Object, Variant(Ref<GameObject>())});
    changed.Invoke(0.25f);
    EXPECT_EQ(Heard(),
              (Lines{"music 0.250000", "show options", "click", "muted", "focus Panel", "focus none"}));
}

TEST_F(PersistentEventTest, MissingMethodsAndDeadTargetsAreLoggedAndTheNextListenerRuns) {
    PersistentEvent<float> changed;
    const Ref<Settings> doomed = GameObject::Create("Gone")->AddComponent<Settings>();
    changed.AddPersistentListener({panel, "OnVolume", PersistentListenerMode::Dynamic, Variant()});
    // The lookup matches the parameter type as well as the name. The event passes a float, so Show
    // is reported as missing under the signature 'Show(Float)'.
    changed.AddPersistentListener({panel, "Show", PersistentListenerMode::Dynamic, Variant()});  // (string)
    changed.AddPersistentListener({doomed, "Click", PersistentListenerMode::Void, Variant()});
    changed.AddPersistentListener({panel, "Break", PersistentListenerMode::Dynamic, Variant()});
    changed.AddPersistentListener({panel, "OnMusicChanged", PersistentListenerMode::Dynamic, Variant()});
    // Destroyed only after it was added, so the event is left holding a handle whose target has
    // died.
    Object::DestroyImmediate(doomed->get_gameObject());
    changed.Invoke(1.0f);
    EXPECT_EQ(Heard(), (Lines{"music 1.000000"}));
    // Four of the five listeners fail, each leaving one line in listener order; the size is
    // asserted first because the entries are then read by index.
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].text,
              "PersistentEvent::Invoke: 'Settings' has no method 'OnVolume(Float)' (on 'Panel')");
    EXPECT_EQ(log[1].text, "PersistentEvent::Invoke: 'Settings' has no method 'Show(Float)' (on 'Panel')");
    EXPECT_EQ(log[2].text, "PersistentEvent::Invoke: the target of 'Click' is missing or destroyed");
    // An exception thrown by the method itself is reported under the type and method that threw,
    // with kind Exception. A failed lookup is reported under Invoke with kind Error.
    EXPECT_EQ(log[3].text, "Settings::Break: InvalidOperationError: broken slider (on 'Panel')");
    EXPECT_EQ(log[3].kind, EngineLogKind::Exception);
    EXPECT_EQ(log[0].kind, EngineLogKind::Error);
}

// The persistent listener is added last yet heard first, so the order between the two groups does
// not depend on when each was added.
TEST_F(PersistentEventTest, RuntimeListenersFollowDataListenersInAddOrder) {
    PersistentEvent<float> changed;
    Counter counter;
    const auto first = MakeDelegate<void(float)>([](float) { Heard().push_back("first"); });
    const auto failing = MakeDelegate<void(float)>([](float) -> void { throw FormatError("bad listener"); });
    const auto bound = MakeDelegate(&counter, &Counter::Hit);
    changed.AddListener(first);
    changed.AddListener(failing);
    changed.AddListener(bound);
    changed.AddPersistentListener({panel, "OnMusicChanged", PersistentListenerMode::Dynamic, Variant()});
    changed.Invoke(0.5f);
    EXPECT_EQ(Heard(), (Lines{"music 0.500000", "first"}));
    // The bound listener was added after the failing one, so a count of 1 shows that the exception
    // did not end the run.
    EXPECT_EQ(counter.calls, 1);
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "PersistentEvent::Invoke: FormatError: bad listener");

    changed.RemoveListener(failing);
    changed.RemoveListener(MakeDelegate(&counter, &Counter::Hit));  // equal by target and method
    // Of three runtime listeners two were removed. The result is 1 and not 2 because the
    // persistent listener is not counted.
    EXPECT_EQ(changed.get_listenerCount(), 1);
    changed.RemoveAllListeners();
    Heard().clear();
    changed.Invoke(0.75f);
    EXPECT_EQ(Heard(), (Lines{"music 0.750000"}));  // data listeners stay
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(PersistentEventTest, AListenerMayRemoveItselfWhileTheEventRuns) {
    PersistentEvent<> clicked;
    // Declared before it is assigned so that the lambda can capture it by reference and pass
    // itself to RemoveListener.
    Delegate<void()> once;
    once = MakeDelegate<void()>([&] {
        Heard().push_back("once");
        clicked.RemoveListener(once);
    });
    clicked.AddListener(once);
    clicked.AddListener(MakeDelegate<void()>([] { Heard().push_back("always"); }));
    // The first run calls both listeners although the first one removes itself midway: the removal
    // must not make the event skip the next listener. The second run reaches only the one that is
    // left.
    clicked.Invoke();
    clicked.Invoke();
    EXPECT_EQ(Heard(), (Lines{"once", "always", "always"}));
}

}  // namespace
}  // namespace engine
