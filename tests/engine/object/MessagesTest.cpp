// Messages by name: exact argument kinds, the base-class walk, delivery order, errors, broadcasts,
// animation events.
#include "engine/object/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

// These tests send messages by name to objects and check which methods run, in what order, and
// which errors come back. Receiver classes register methods in Reflect, and delivery looks one up
// by name and argument kinds, from the component's runtime type up through its bases. A receiving
// method appends a line to the one static list behind this function, and TakeHeard swaps that list
// empty, so a check sees only what arrived since the last one. SendMessage lets a method's
// exception reach the caller, while SendAnimationEvent logs it and carries on.
Lines& Heard() {
    static Lines heard;
    return heard;
}

// Its methods cover the different parameter kinds, and their lines carry the method name and
// value, so a wrong match shows up in the heard text.
class Receiver : public MonoBehaviour {
    ENGINE_TYPE(Receiver, MonoBehaviour, "Test.Receiver")

public:
    static void Reflect(Reflector<Receiver>& v) {
        // Methods are found by the name given here. Hidden can be registered although it is
        // private, because Reflect is a member and may take its address.
        v.method("Ping", &Receiver::Ping)
            .method("Say", &Receiver::Say)
            .method("Amount", &Receiver::Amount)
            .method("Count", &Receiver::Count)
            .method("Pick", &Receiver::Pick)
            .method("Blame", &Receiver::Blame)
            .method("OnlyText", &Receiver::OnlyText)
            .method("Announce", &Receiver::Announce)
            .method("Hidden", &Receiver::Hidden);
    }

    void Ping() { Hear("Ping"); }
    void Say(std::string text) { Hear("Say:" + text); }
    // std::to_string prints a float with six decimals, so 2.0f is heard as "Amount:2.000000".
    void Amount(float value) { Hear("Amount:" + std::to_string(value)); }
    void Count(int32_t value) { Hear("Count:" + std::to_string(value)); }
    void Pick(Ref<GameObject> picked) { Hear("Pick:" + (picked ? picked->get_name() : std::string("null"))); }
    // Unlike Pick, this does not check for null. The animation event test relies on that: a null
    // culprit raises NullReferenceError here.
    void Blame(Ref<Component> culprit) { Hear("Blame:" + culprit->GetType().get_name()); }
    void OnlyText(const std::string& text) { Hear("OnlyText:" + text); }
    // There is no object to name in a static method, so it writes to the list directly with a
    // "static:" prefix instead of going through Hear.
    static void Announce(std::string text) { Heard().push_back("static:" + text); }

protected:
    // GetType gives the runtime class, so an inherited method reports the derived receiver: Say on
    // a MiddleReceiver is heard as "Box.MiddleReceiver.Say:up".
    void Hear(const std::string& what) {
        Heard().push_back(get_name() + "." + GetType().get_name() + "." + what);
    }

private:
    void Hidden() { Hear("Hidden"); }
};

// Adds nothing itself: what it receives comes from Receiver.
class MiddleReceiver : public Receiver {
    ENGINE_TYPE(MiddleReceiver, Receiver, "Test.MiddleReceiver")
};

class LeafReceiver : public MiddleReceiver {
    ENGINE_TYPE(LeafReceiver, MiddleReceiver, "Test.LeafReceiver")

public:
    // Registers a differently named method under "Ping". Ping is not virtual, so it is this entry,
    // found before Receiver's, that makes a LeafReceiver answer with "LeafPing".
    static void Reflect(Reflector<LeafReceiver>& v) { v.method("Ping", &LeafReceiver::LeafPing); }
    void LeafPing() { Hear("LeafPing"); }
};

// Throws without writing to the list, so its failures show only as exceptions or log lines.
class Faulty : public MonoBehaviour {
    ENGINE_TYPE(Faulty, MonoBehaviour, "Test.Faulty")

public:
    static void Reflect(Reflector<Faulty>& v) { v.method("Ping", &Faulty::Ping).method("Say", &Faulty::Say); }
    void Ping() { throw InvalidOperationError("faulty ping"); }
    void Say(std::string text) { throw FormatError("faulty " + text); }
};

// Not a script: by-name delivery only reaches script components.
class EngineWidget : public Behaviour {
    ENGINE_TYPE(EngineWidget, Behaviour, "Test.EngineWidget")

public:
    // Ping is registered properly, so its silence in the tests comes from delivery passing over
    // components that are not scripts, not from a failed lookup.
    static void Reflect(Reflector<EngineWidget>& v) { v.method("Ping", &EngineWidget::Ping); }
    void Ping() { Heard().push_back("widget"); }
};

class MessagesTest : public testkit::ObjectWorldTest {
protected:
    void SetUp() override {
        ObjectWorldTest::SetUp();
        // The list is static and outlives each test, so it has to be emptied before the next one
        // starts.
        Heard().clear();
    }
    static Lines TakeHeard() {
        Lines taken;
        taken.swap(Heard());
        return taken;
    }
};

// The game's rule on top of the engine primitive: a single empty text means no arguments.
int32_t InvokeOnComponents(const Ref<GameObject>& target, std::string_view name, std::vector<Variant> args) {
    // The kind is tested before the text is read, because reading a Variant as a kind it does not
    // hold raises InvalidCastError. Only a single empty text qualifies: two arguments, or one
    // non-empty text, pass through unchanged.
    if (args.size() == 1 && args[0].get_kind() == VariantKind::String && args[0].AsString().empty()) {
        args.clear();
    }
    return SendMessage(target, name, args);
}

TEST_F(MessagesTest, ArgumentsMatchParameterKindsExactly) {
    Ref<GameObject> object = GameObject::Create("Box");
    object->AddComponent<Receiver>();
    // An empty heard list means the send is silently ignored: no method fits the arguments, and
    // nothing is thrown.
    struct Case {
        const char* name;
        std::vector<Variant> args;
        Lines heard;
    };
    const std::vector<Case> cases = {
        {"Ping", {}, {"Box.Receiver.Ping"}},
        {"Ping", {Variant("")}, {}},  // the engine itself does not drop an empty text
        {"Say", {Variant("hi")}, {"Box.Receiver.Say:hi"}},
        {"Say", {Variant(1.5f)}, {}},
        {"Amount", {Variant("1.5")}, {}},
        {"Amount", {Variant(1.5)}, {}},  // a double is not a float
        {"Amount", {Variant(2.0f)}, {"Box.Receiver.Amount:2.000000"}},
        {"Count", {Variant(7)}, {"Box.Receiver.Count:7"}},
        {"Count", {Variant(7.0f)}, {}},
        {"Say", {Variant("a"), Variant("b")}, {}},
        {"OnlyText", {Variant("x")}, {"Box.Receiver.OnlyText:x"}},
        {"Hidden", {}, {"Box.Receiver.Hidden"}},  // private methods registered by the class count
        {"Announce", {Variant("all")}, {"static:all"}},
        {"Unknown", {}, {}},
        {"Unknown", {Variant(3)}, {}},
    };
    for (const Case& c : cases) {
        SendMessage(object, c.name, c.args);
        EXPECT_EQ(TakeHeard(), c.heard) << c.name << " with " << c.args.size() << " arguments";
    }
}

TEST_F(MessagesTest, ObjectArgumentsMatchByRuntimeType) {
    Ref<GameObject> object = GameObject::Create("Box");
    const Ref<Receiver> receiver = object->AddComponent<Receiver>();
    const Ref<GameObject> other = GameObject::Create("Other");
    SendMessage(object, "Pick", std::vector<Variant>{Variant(other)});
    // Wrapped as a plain Object reference, the receiver still matches a Component parameter, since
    // the object's runtime type decides and not the type of the reference.
    SendMessage(object, "Blame", std::vector<Variant>{Variant(Ref<Object>(receiver))});
    SendMessage(object, "Pick", std::vector<Variant>{Variant(Ref<Object>(receiver))});  // not a GameObject
    // A GameObject is not a Component, so this is skipped like any other mismatch.
    SendMessage(object, "Blame", std::vector<Variant>{Variant(other)});
    EXPECT_EQ(TakeHeard(), (Lines{"Box.Receiver.Pick:Other", "Box.Receiver.Blame:Receiver"}));
    // A null reference has no runtime type to match against, so it raises an error instead of
    // counting as a mismatch.
    EXPECT_THROW(SendMessage(object, "Pick", std::vector<Variant>{Variant(Ref<GameObject>())}),
                 ArgumentNullError);
}

TEST_F(MessagesTest, TheGameRuleTurnsOneEmptyTextIntoNoArguments) {
    Ref<GameObject> object = GameObject::Create("Box");
    object->AddComponent<Receiver>();
    // The empty text is dropped, so the call finds Ping without parameters. The result counts the
    // components that received the message, here one.
    EXPECT_EQ(InvokeOnComponents(object, "Ping", {Variant("")}), 1);
    EXPECT_EQ(InvokeOnComponents(object, "Say", {Variant("go")}), 1);
    EXPECT_EQ(TakeHeard(), (Lines{"Box.Receiver.Ping", "Box.Receiver.Say:go"}));
}

TEST_F(MessagesTest, MethodsAreFoundFromTheMostDerivedClassUp) {
    Ref<GameObject> object = GameObject::Create("Box");
    object->AddComponent<MiddleReceiver>();
    object->AddComponent<LeafReceiver>();
    object->AddComponent<EngineWidget>();
    // Neither derived class registers Say, so both components reach the one in Receiver, in the
    // order they were added.
    SendMessage(object, "Say", std::vector<Variant>{Variant("up")});
    SendMessage(object, "Ping");
    EXPECT_EQ(TakeHeard(), (Lines{"Box.MiddleReceiver.Say:up", "Box.LeafReceiver.Say:up",
                                  "Box.MiddleReceiver.Ping", "Box.LeafReceiver.LeafPing"}));
    // The lookup climbs towards base classes and never down, so MonoBehaviour knows nothing of a
    // Ping registered by its subclasses.
    EXPECT_EQ(MonoBehaviour::StaticType().FindMethodByName("Ping"), nullptr);
    EXPECT_NE(EngineWidget::StaticType().FindMethodByName("Ping"), nullptr);
}

TEST_F(MessagesTest, DeliveryGoesComponentByComponentAndStopsAtTheFirstError) {
    testkit::ObjectTree tree = testkit::BuildTree("-Shelf");
    const Ref<GameObject> shelf = tree["Shelf"];
    Ref<Receiver> disabled = shelf->AddComponent<Receiver>();
    disabled->set_enabled(false);
    shelf->AddComponent<Faulty>();
    shelf->AddComponent<LeafReceiver>();
    // Components before the failing one have already run and are not undone, while those after it
    // are never reached. Receiver therefore keeps its line and LeafReceiver has none.
    EXPECT_THROW(SendMessage(shelf, "Ping"), InvalidOperationError);
    EXPECT_THROW(SendMessage(shelf, "Say", std::vector<Variant>{Variant("x")}), FormatError);
    // Inactive object and disabled component still receive; the third never heard either message.
    EXPECT_EQ(TakeHeard(), (Lines{"Shelf.Receiver.Ping", "Shelf.Receiver.Say:x"}));
}

TEST_F(MessagesTest, ANameOnlyLookupOfAMethodWithParametersRaises) {
    Ref<GameObject> object = GameObject::Create("Box");
    object->AddComponent<Receiver>();
    // Without arguments the lookup goes by name alone, and finding a method that needs parameters
    // is an error. Compare Say sent with a float, which is just ignored.
    EXPECT_THROW(SendMessage(object, "Say"), ArgumentError);
    EXPECT_THROW(Receiver::StaticType().FindMethodByName("OnlyText"), ArgumentError);
    EXPECT_NE(Receiver::StaticType().FindMethodByName("Ping"), nullptr);
}

TEST_F(MessagesTest, InvokingAMethodChecksTargetAndArguments) {
    Ref<GameObject> object = GameObject::Create("Box");
    const Ref<Receiver> receiver = object->AddComponent<Receiver>();
    const Ref<Faulty> faulty = object->AddComponent<Faulty>();
    const std::vector<Variant> text{Variant("x")};
    const MethodInfo* say = Receiver::StaticType().FindMethod("Say", text);
    ASSERT_NE(say, nullptr);
    EXPECT_EQ(&say->get_declaringType(), &Receiver::StaticType());
    // Invoke checks its arguments again, even though the method was found with a matching text.
    EXPECT_THROW(say->Invoke(receiver.Get(), std::vector<Variant>{Variant(1)}), ArgumentError);
    // Faulty has a Say of its own, but this MethodInfo belongs to Receiver, and a target of an
    // unrelated class is refused.
    EXPECT_THROW(say->Invoke(faulty.Get(), text), ArgumentError);
    EXPECT_THROW(say->Invoke(nullptr, text), NullReferenceError);
    say->Invoke(receiver.Get(), text);
    EXPECT_EQ(TakeHeard(), (Lines{"Box.Receiver.Say:x"}));
    // The accessors do not convert: an int is not read as a float, nor the text "1" as an int.
    EXPECT_THROW(Variant(1).AsFloat(), InvalidCastError);
    EXPECT_THROW(Variant("1").AsInt32(), InvalidCastError);
}

TEST_F(MessagesTest, BroadcastSkipsInactiveSubtrees) {
    const testkit::ObjectTree tree = testkit::BuildTree("Root(A(A1 -A2(A21)) B) -Off(Inner)");
    for (const char* name : {"Root", "A", "A1", "A2", "A21", "B", "Off", "Inner"}) {
        tree.Add<Receiver>(name);
    }
    // The walk goes parent first and stops at the inactive A2, so A21 below it is not reached from
    // Root.
    BroadcastMessage(tree["Root"], "Ping");
    // The starting object is checked as well: Off is inactive, so neither it nor its child Inner
    // hears anything.
    BroadcastMessage(tree["Off"], "Ping");
    BroadcastMessage(tree["A21"], "Ping");  // active itself, though its parent is not
    EXPECT_EQ(TakeHeard(), (Lines{"Root.Receiver.Ping", "A.Receiver.Ping", "A1.Receiver.Ping",
                                  "B.Receiver.Ping", "A21.Receiver.Ping"}));
}

TEST_F(MessagesTest, AnimationEventsPickTheArgumentByParameterKind) {
    Ref<GameObject> object = GameObject::Create("Actor");
    Ref<Receiver> receiver = object->AddComponent<Receiver>();
    receiver->set_enabled(false);  // events reach disabled behaviours
    object->AddComponent<Faulty>();
    // Each parameter gets its own recognisable value, so the heard line shows which one was picked
    // for the method.
    AnimationEvent event;
    event.stringParameter = "text";
    event.floatParameter = 0.5f;
    event.intParameter = 3;
    event.objectReferenceParameter = object;
    struct Case {
        const char* function;
        Lines heard;
    };
    const Case cases[] = {
        {"Say", {"Actor.Receiver.Say:text"}},
        {"Amount", {"Actor.Receiver.Amount:0.500000"}},
        {"Count", {"Actor.Receiver.Count:3"}},
        {"Pick", {"Actor.Receiver.Pick:Actor"}},
        {"Blame", {}},  // an object of the wrong type arrives as null, and the method raises
        {"Ping", {"Actor.Receiver.Ping"}},
    };
    // The log is left to collect over all cases and read once afterwards. Faulty fails on "Say"
    // and "Ping" and Receiver on "Blame", which gives three entries in the order of the cases.
    for (const Case& c : cases) {
        event.functionName = c.function;
        SendAnimationEvent(object, event);
        EXPECT_EQ(TakeHeard(), c.heard) << c.function;
    }
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 3u);  // each failure is caught and the next receiver still runs
    EXPECT_EQ(log[0].text, "Faulty::Say: FormatError: faulty text (on 'Actor')");
    // rfind with position 0 matches only at the start, so this checks the class, method and error
    // type and leaves the rest of the message open.
    EXPECT_EQ(log[1].text.rfind("Receiver::Blame: NullReferenceError: ", 0), 0u) << log[1].text;
    EXPECT_EQ(log[2].text, "Faulty::Ping: InvalidOperationError: faulty ping (on 'Actor')");
}

TEST_F(MessagesTest, AnAnimationEventWithoutReceiverLogsOnlyWhenOneIsRequired) {
    Ref<GameObject> object = GameObject::Create("Actor");
    object->AddComponent<Receiver>();
    AnimationEvent event;
    event.functionName = "Nobody";
    // The result is the number of receivers. With the default options, none at all also logs one
    // error naming the function.
    EXPECT_EQ(SendAnimationEvent(object, event), 0);
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Error);
    EXPECT_NE(log[0].text.find("'Nobody'"), std::string::npos);
    // With this option a missing receiver is an accepted outcome, and the result is still 0.
    event.messageOptions = SendMessageOptions::DontRequireReceiver;
    EXPECT_EQ(SendAnimationEvent(object, event), 0);
}

}  // namespace
}  // namespace engine
