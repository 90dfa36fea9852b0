// Serialized fields: every kind through the JSON reader and writer, strict errors with pointers, the
// cloner's remapping and the binder's typed access.
#include "engine/object/JsonFieldReader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/base/Exception.h"
#include "engine/object/FieldBinder.h"
#include "engine/object/FieldCloner.h"
#include "engine/object/FieldPath.h"
#include "engine/object/JsonFieldWriter.h"
#include "engine/object/PersistentEvent.h"
#include "engine/object/ProjectSettings.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {

// Declares components and records whose Reflect functions name their members, then moves values
// through those descriptions. JSON goes into members through the reader and back out through the
// writer, while the cloner copies from object to object and the binder and paths reach single
// members by name. The fixture supplies both directions for references, a resolver for the reader
// and a namer for the writer, over one table of ids. A member registered with runtimeField takes
// no part in any of these transfers.
ENUM_TABLE(Mood, (Calm, 0), (Angry, 5), (Sleepy, -2))

namespace {

// Has no ENUM_TABLE, so its member names are unknown to the reader and writer: it travels as a
// number, and even the text "Second" is refused.
enum class Unnamed : int32_t { First = 1, Second = 2 };

using Json = nlohmann::ordered_json;

// An object that is neither a game object nor a component. The fixture refers to it by asset path
// instead of by id.
class Sheet : public Object {
    ENGINE_TYPE(Sheet, Object, "Test.Sheet")

public:
    Sheet() = default;
};

// A plain record, not an Object, so it has no identity of its own and is stored by value inside
// its owner. Its reference member lets the cloner test check remapping two lists deep.
struct Entry {
    static constexpr const char* kRecordName = "Entry";
    std::string name;
    Ref<GameObject> value;
    float time = 1.0f;

    static void Reflect(Reflector<Entry>& v) {
        v.field("name", &Entry::name).field("value", &Entry::value).field("time", &Entry::time);
    }
};

// Puts a list of records, a component reference and a run-time-only member one level down, so each
// rule for fields can also be checked inside a nested value.
struct Phase {
    // This is the name that error texts quote, as in "'Phase' has no field 'repaet'".
    static constexpr const char* kRecordName = "Phase";
    std::vector<Entry> entries;
    Ref<Transform> anchor;
    int32_t repeat = 1;
    bool fired = false;

    // Registering fired as a runtimeField makes the reader reject it, the cloner skip it and
    // FieldPath refuse it.
    static void Reflect(Reflector<Phase>& v) {
        v.field("entries", &Phase::entries)
            .field("anchor", &Phase::anchor)
            .field("repeat", &Phase::repeat)
            .runtimeField("fired", &Phase::fired);
    }
};

// The target of the persistent event tests. volume is not registered as a field, so only a call to
// the method changes it.
class Panel : public MonoBehaviour {
    ENGINE_TYPE(Panel, MonoBehaviour, "Test.Panel")

public:
    float volume = 0.0f;
    // Registers the method by name, which is how a listener read from JSON finds it.
    static void Reflect(Reflector<Panel>& v) { v.method("OnMusicChanged", &Panel::OnMusicChanged); }
    void OnMusicChanged(float value) { volume = value; }
};

// Gives Everything a base class with fields, so inherited members are read, written and bound
// along with its own.
class Base : public MonoBehaviour {
    ENGINE_TYPE(Base, MonoBehaviour, "Test.FieldBase")

public:
    int32_t inherited = 7;
    std::string objectKey;
    static void Reflect(Reflector<Base>& v) {
        v.field("inherited", &Base::inherited).runtimeField("objectKey", &Base::objectKey);
    }
};

// Has a member for each kind of value the field code handles. The initial values matter: the
// writer leaves out what equals them, so a changed default also changes which test values get
// written.
class Everything : public Base {
    ENGINE_TYPE(Everything, Base, "Test.Everything")

public:
    bool flag = false;
    int32_t count = 3;
    int64_t big = 0;
    float speed = 1.5f;
    double precise = 0.25;
    std::string title = "untitled";
    Mood mood = Mood::Calm;
    Unnamed unnamed = Unnamed::First;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion rotation = Quaternion::identity;
    Color tint = Color::white;
    Rect area;
    Bounds box;
    LayerMask mask;
    AnimationCurve curve;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Sheet> sheet;
    Ref<Object> anything;
    Phase phase;
    std::vector<Phase> phases;
    std::vector<int32_t> numbers;
    std::vector<std::string> names;
    PersistentEvent<float> changed;

    // The order of registration is the order in which the writer puts the keys, after those of the
    // base class. The round trip test compares ordered JSON and depends on it.
    static void Reflect(Reflector<Everything>& v) {
        v.field("flag", &Everything::flag)
            .field("count", &Everything::count)
            .field("big", &Everything::big)
            .field("speed", &Everything::speed)
            .field("precise", &Everything::precise)
            .field("title", &Everything::title)
            .field("mood", &Everything::mood)
            .field("unnamed", &Everything::unnamed)
            .field("v2", &Everything::v2)
            .field("v3", &Everything::v3)
            .field("v4", &Everything::v4)
            .field("rotation", &Everything::rotation)
            .field("tint", &Everything::tint)
            .field("area", &Everything::area)
            .field("box", &Everything::box)
            .field("mask", &Everything::mask)
            .field("curve", &Everything::curve)
            .field("target", &Everything::target)
            .field("anchor", &Everything::anchor)
            .field("sheet", &Everything::sheet)
            .field("anything", &Everything::anything)
            .field("phase", &Everything::phase)
            .field("phases", &Everything::phases)
            .field("numbers", &Everything::numbers)
            .field("names", &Everything::names)
            .field("changed", &Everything::changed);
    }
};

// References by small numbers, as a scene file gives them.
class FieldsTest : public testkit::ObjectWorldTest {
protected:
    void SetUp() override {
        // The base fixture goes first, before any layer is named or any object is made.
        ObjectWorldTest::SetUp();
        // Layer 8 is bit 256 and layer 9 is bit 512. Layer 7 is left without a name for the writer
        // test.
        ProjectSettings::SetLayerName(8, "Ground");
        ProjectSettings::SetLayerName(9, "Wall");
        host = GameObject::Create("Host");
        subject = host->AddComponent<Everything>();
        other = GameObject::Create("Other");
        panel = other->AddComponent<Panel>();
        sheet = NewObject<Sheet>();
        sheet->set_name("hero.sheet.json");
        // Ids 1 and 2 are game objects and 3 is a component, which gives the tests references of
        // the right and of the wrong type. The subject has no id, so the namer would throw for it.
        ids = {{1, host}, {2, other}, {3, panel}};
        // The expected type goes unused here. The resolver only finds an object, and the reader
        // then checks its type or takes the matching component from it.
        reader.set_resolver([this](const Json& value, const TypeInfo&) -> Ref<Object> {
            if (value.contains("asset")) {
                if (value["asset"] != "sprites/hero.sheet.json") {
                    // A FormatError thrown from here reaches the caller as a FieldReadError with
                    // the field's pointer added and this text as its detail.
                    throw FormatError("no asset '" + value["asset"].get<std::string>() + "'");
                }
                return sheet;
            }
            const auto found = ids.find(value.at("ref").get<int>());
            if (found == ids.end()) {
                throw FormatError("no object with id " + value.at("ref").dump());
            }
            return found->second;
        });
        // The inverse of the resolver: what it returns must resolve to the same object, or for a
        // transform to the game object that owns it.
        writer.set_namer([this](const Object& object) -> Json {
            if (&object == sheet.Get()) {
                return Json{{"asset", "sprites/hero.sheet.json"}};
            }
            // A transform is named by its object's id, as files do.
            const auto* transform = dynamic_cast<const Transform*>(&object);
            // Reading such an id into a Transform field leads back to the component, so the round
            // trip still closes.
            const Object* named = transform != nullptr ? transform->get_gameObject().Get() : &object;
            for (const auto& [id, ref] : ids) {
                if (ref.Get() == named) {
                    return Json{{"ref", id}};
                }
            }
            // An object with no id is an error rather than a null, so a reference cannot be lost
            // without notice while writing.
            throw FormatError("not in this file");
        });
    }

    Ref<GameObject> host;
    Ref<Everything> subject;
    Ref<GameObject> other;
    Ref<Panel> panel;
    Ref<Sheet> sheet;
    std::map<int, Ref<Object>> ids;
    JsonFieldReader reader;
    JsonFieldWriter writer;
};

TEST_F(FieldsTest, EveryKindIsReadIntoTheMember) {
    // Each row sets one field from JSON and inspects the member, not a text form of it, so an
    // error shared by reader and writer cannot cancel out.
    struct Case {
        const char* field;
        Json value;
        std::function<bool(const Everything&)> holds;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the row for big fails if
    // integers pass through floating point. Rotations are given as Euler angles in degrees: 180
    // about y is the quaternion (0, 1, 0, 0). The named mask is Ground plus Default, 256 + 1 =
    // 257.
    const Case cases[] = {
        {"flag", true, [](const Everything& e) { return e.flag; }},
        {"count", -12, [](const Everything& e) { return e.count == -12; }},
        {"big", 9007199254740993LL, [](const Everything& e) { return e.big == 9007199254740993LL; }},
        {"speed", 0.1, [](const Everything& e) { return e.speed == 0.1f; }},
        {"speed", 2, [](const Everything& e) { return e.speed == 2.0f; }},  // floats accept ints
        {"speed", "-Infinity",
         [](const Everything& e) { return e.speed == -std::numeric_limits<float>::infinity(); }},
        {"precise", 0.1, [](const Everything& e) { return e.precise == 0.1; }},
        {"title", "Stage 1", [](const Everything& e) { return e.title == "Stage 1"; }},
        {"mood", "Angry", [](const Everything& e) { return e.mood == Mood::Angry; }},
        {"mood", -2, [](const Everything& e) { return e.mood == Mood::Sleepy; }},
        {"unnamed", 2, [](const Everything& e) { return e.unnamed == Unnamed::Second; }},
        {"v2", Json::array({1, -2.5}), [](const Everything& e) { return e.v2.Equals(Vector2(1.0f, -2.5f)); }},
        {"v3", Json::array({1, 2, 3}),
         [](const Everything& e) { return e.v3.Equals(Vector3(1.0f, 2.0f, 3.0f)); }},
        {"v4", Json::array({1, 2, 3, 4}),
         [](const Everything& e) { return e.v4.Equals(Vector4(1.0f, 2.0f, 3.0f, 4.0f)); }},
        {"rotation", Json::array({0, 180, 0}),
         [](const Everything& e) { return e.rotation.Equals(Quaternion(0.0f, 1.0f, 0.0f, 0.0f)); }},
        {"tint", Json::array({1, 0.5, 0, 0.25}),
         [](const Everything& e) { return e.tint.Equals(Color(1.0f, 0.5f, 0.0f, 0.25f)); }},
        {"area", Json::array({1, 2, 30, 40}),
         [](const Everything& e) { return e.area == Rect(1.0f, 2.0f, 30.0f, 40.0f); }},
        {"box", Json{{"center", {1, 2, 3}}, {"size", {2, 4, 0}}},
         [](const Everything& e) {
             // JSON gives the full size while the member is read as half extents, so (2, 4, 0)
             // becomes (1, 2, 0).
             return e.box.get_center().Equals(Vector3(1.0f, 2.0f, 3.0f)) &&
                    e.box.get_extents().Equals(Vector3(1.0f, 2.0f, 0.0f));
         }},
        {"mask", Json::array({"Ground", "Default"}), [](const Everything& e) { return e.mask.value == 257; }},
        {"mask", -1, [](const Everything& e) { return e.mask.value == -1; }},
        {"curve",
         Json{{"keys", {{0, 0, 0, 0}, {1, 2, "Infinity", 0.5, 3}}}, {"pre", "Clamp"}, {"post", "Clamp"}},
         [](const Everything& e) {
             // The first key has four numbers and the second five, so the tangent mode may be left
             // out. An infinite tangent comes as text because JSON numbers have no infinity.
             const auto& keys = e.curve.get_keys();
             return keys.size() == 2 && keys[1].value == 2.0f && std::isinf(keys[1].inTangent) &&
                    keys[1].outTangent == 0.5f && keys[1].tangentMode == 3;
         }},
        {"target", Json{{"ref", 2}}, [this](const Everything& e) { return e.target == other; }},
        {"target", nullptr, [](const Everything& e) { return !e.target; }},
        // An object id given to a component field takes that object's component.
        {"anchor", Json{{"ref", 2}},
         [this](const Everything& e) { return e.anchor == other->get_transform(); }},
        {"sheet", Json{{"asset", "sprites/hero.sheet.json"}},
         [this](const Everything& e) { return e.sheet == sheet; }},
        {"phase", Json{{"repeat", 4}, {"entries", {{{"name", "grunt"}, {"time", 2}}}}},
         [](const Everything& e) {
             return e.phase.repeat == 4 && e.phase.entries.size() == 1 &&
                    e.phase.entries[0].name == "grunt" && e.phase.entries[0].time == 2.0f;
         }},
        {"phases", Json::array({Json::object(), Json{{"repeat", 2}}}),
         [](const Everything& e) {
             // The empty object still makes an element, and that element keeps the default repeat
             // of 1.
             return e.phases.size() == 2 && e.phases[0].repeat == 1 && e.phases[1].repeat == 2;
         }},
        {"numbers", Json::array({3, 1, 2}),
         [](const Everything& e) {
             return e.numbers == std::vector<int32_t>{3, 1, 2};
         }},
        {"names", Json::array({"a", ""}),
         [](const Everything& e) {
             // An empty string is a value of its own and keeps its place in the list.
             return e.names == std::vector<std::string>{"a", ""};
         }},
        {"inherited", 9, [](const Everything& e) { return e.inherited == 9; }},
        {"changed", Json::array({Json{{"target", {{"ref", 3}}}, {"method", "OnMusicChanged"}}}),
         [this](const Everything& e) {
             // The listener keeps its target and the name of the method. Here the call is only
             // stored, not made.
             return e.changed.GetPersistentEventCount() == 1 &&
                    e.changed.get_persistentCalls()[0].target == panel &&
                    e.changed.get_persistentCalls()[0].methodName == "OnMusicChanged";
         }},
    };
    for (const Case& c : cases) {
        // A new component for each row, so no row can pass on a value that an earlier one left
        // behind.
        const Ref<Everything> fresh = GameObject::Create("Fresh")->AddComponent<Everything>();
        reader.ReadObject(*fresh, Json{{c.field, c.value}}, "/objects/0/components/1/fields");
        EXPECT_TRUE(c.holds(*fresh)) << c.field << " = " << c.value.dump();
    }
}

TEST_F(FieldsTest, WrittenFieldsReadBackToEqualValuesAndDefaultsAreLeftOut) {
    // An untouched component writes an empty object, because each field still has its default.
    EXPECT_EQ(writer.WriteObject(*subject), Json::object());
    // Each value differs from the member's default, since a default would be missing from the
    // output and break the comparison. The keys stand in registration order with the inherited one
    // first. Parts of nested values that keep their defaults, such as an entry's time, are left
    // out here for the same reason.
    const Json all = {
        {"inherited", 1},
        {"flag", true},
        {"count", 5},
        {"big", -40000000000LL},
        {"speed", 0.1},
        {"precise", 1e-9},
        {"title", "x"},
        {"mood", "Sleepy"},
        {"unnamed", 2},
        {"v2", {1, 2}},
        {"v3", {1, 2, 3}},
        {"v4", {0, 0, 0, 1}},
        {"rotation", {0, 90, 0}},
        {"tint", {0, 0, 0, 1}},
        {"area", {0, 0, 1, 1}},
        {"box", {{"center", {0, 1, 0}}, {"size", {1, 1, 1}}}},
        {"mask", {"Ground", "Wall"}},
        {"curve", {{"keys", {{0, 1, 0, 0}}}}},
        {"target", {{"ref", 1}}},
        {"anchor", {{"ref", 2}}},
        {"sheet", {{"asset", "sprites/hero.sheet.json"}}},
        {"phase", {{"entries", {{{"name", "a"}, {"value", {{"ref", 2}}}}}}}},
        {"phases", {Json::object(), {{"repeat", 3}}}},
        {"numbers", {1}},
        {"names", {"n"}},
        {"changed", {{{"target", {{"ref", 3}}}, {"method", "OnMusicChanged"}}}},
    };
    reader.ReadObject(*subject, all, "");
    const Json written = writer.WriteObject(*subject);
    // The keys are compared in order as well, because ordered_json keeps its members in a
    // sequence.
    EXPECT_EQ(written, all) << written.dump();
    // The float nearest to 0.1 is about 0.100000001 when widened to double. The writer gives the
    // short decimal that reads back as the same float.
    EXPECT_EQ(written["speed"].dump(), "0.1");

    const Ref<Everything> copy = GameObject::Create("Copy")->AddComponent<Everything>();
    reader.ReadObject(*copy, written, "");
    // Compares the members themselves as well, so a value that reads back differently is found
    // even where the two JSON texts agree.
    for (const FieldInfo* field : Everything::StaticType().GetAllFields()) {
        EXPECT_TRUE(FieldValuesEqual(field->get_type(),
                                     field->Address(static_cast<const void*>(subject.Get())),
                                     field->Address(static_cast<const void*>(copy.Get()))))
            << field->get_name();
    }
}

TEST_F(FieldsTest, NumbersIgnoreTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // German uses a comma as its decimal mark, so formatting or parsing that follows the C locale
    // would show. A missing locale fails the test instead of letting it pass without proof.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    subject->speed = 0.1f;
    subject->v2 = Vector2(1.25f, -3.5e-7f);
    const std::string text = writer.WriteObject(*subject).dump();
    // The text is parsed while the German locale is active, so reading numbers is covered as well
    // as writing them.
    reader.ReadObject(*subject, Json::parse(R"({"precise": 2.5, "tint": [0.5, 0.25, 0, 1]})"), "");
    // Put back before the checks, so they and later tests run under the locale that was set at the
    // start.
    std::setlocale(LC_ALL, previous.c_str());
    // Only the two changed fields appear. The decimal mark is a point, also inside the array and
    // in the number with an exponent.
    EXPECT_EQ(text, R"({"speed":0.1,"v2":[1.25,-3.5e-07]})");
    EXPECT_EQ(subject->precise, 2.5);
    EXPECT_TRUE(subject->tint.Equals(Color(0.5f, 0.25f, 0.0f, 1.0f)));
}

TEST_F(FieldsTest, TheWriterNamesWhatItCanAndRefusesNaN) {
    // One unnamed bit turns the whole mask into a number, 256 + 128 = 384, because a list of names
    // could not express bit 7.
    subject->mask = LayerMask((1 << 8) | (1 << 7));  // layer 7 has no name
    // Neither declared member has this value, and it is still written as its number.
    subject->unnamed = static_cast<Unnamed>(9);
    subject->mood = static_cast<Mood>(3);  // not a member: its number
    const Json written = writer.WriteObject(*subject);
    EXPECT_EQ(written["mask"], 384);
    EXPECT_EQ(written["unnamed"], 9);
    EXPECT_EQ(written["mood"], 3);
    // The same object was written without error just above, so the exception comes from this value
    // alone.
    subject->speed = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(writer.WriteObject(*subject), FormatError);
}

TEST_F(FieldsTest, ReadingIsStrictAndNamesThePointer) {
    // The locator turns a pointer into a place in the source text. The reader puts the result in
    // front of the message, while the error's pointer and detail stay free of it.
    reader.set_locator(
        [](const std::string& pointer) { return pointer.empty() ? "" : "main.scene.json:3:7: "; });
    // The caller's prefix. The reader adds its own steps to it, so a fault in count is reported at
    // this path followed by "/count".
    const std::string at = "/objects/0/components/1/fields";
    struct Case {
        Json fields;
        std::string pointer;
        std::string detail;
    };
    // The pointer goes as deep as the fault: a wrong element gives "/v2/1", while a wrong number
    // of elements gives "/v3" itself. Limits are tested from outside, as 3000000000 exceeds the
    // int32 maximum of 2147483647 and 1e39 exceeds the largest float, about 3.4e38. UINT64_MAX
    // matters because a plain conversion to signed would make it -1, which is a valid mask.
    const Case cases[] = {
        {{{"speeed", 1}}, "/speeed", "'Everything' has no field 'speeed'"},
        {{{"objectKey", "k"}}, "/objectKey", "'objectKey' of 'Everything' is a run-time-only field"},
        {{{"count", "3"}}, "/count", "expected an integer, found a string"},
        {{{"count", 1.5}}, "/count", "expected an integer, found a fractional number"},
        {{{"count", 3000000000LL}}, "/count", "the integer is out of range for an int32"},
        {{{"flag", 1}}, "/flag", "expected a boolean, found a number"},
        {{{"speed", "fast"}}, "/speed", "expected a number, found a string"},
        {{{"speed", 1e39}}, "/speed", "the number is out of range for a float"},
        {{{"title", nullptr}}, "/title", "expected a string, found null"},
        {{{"mood", "Furious"}}, "/mood", "'Furious' is not a member of the enumeration"},
        {{{"unnamed", "Second"}}, "/unnamed", "'Second' is not a member of the enumeration"},
        {{{"v3", {1, 2}}}, "/v3", "expected a Vector3 (an array of 3 numbers), found an array"},
        {{{"v2", {1, "2"}}}, "/v2/1", "expected a number, found a string"},
        {{{"box", {{"centre", {0, 0, 0}}}}}, "/box/centre", "Bounds have no 'centre'"},
        {{{"mask", {"Ground", "Lava"}}}, "/mask/1", "no layer is named 'Lava'"},
        {{{"mask", 4294967296LL}}, "/mask", "the layer mask is out of range"},
        {{{"mask", UINT64_MAX}}, "/mask", "the layer mask is out of range"},
        {{{"curve", {{"pre", "Loop"}}}}, "/curve/pre", "only \"Clamp\" is supported"},
        {{{"curve", {{"keys", {{0, 1}}}}}},
         "/curve/keys/0",
         "expected [time, value, inTangent, outTangent(, tangentMode)]"},
        {{{"target", {{"ref", 99}}}}, "/target", "no object with id 99"},
        {{{"target", {{"ref", 3}}}}, "/target", "expected a GameObject, the reference names a Panel"},
        {{{"sheet", {{"ref", 1}}}}, "/sheet", "expected a Sheet, the reference names a GameObject"},
        {{{"anchor", 5}},
         "/anchor",
         "expected a reference ({\"ref\": ..} or {\"asset\": ..}) or null, found a number"},
        {{{"phase", {{"entries", {{{"time", "soon"}}}}}}},
         "/phase/entries/0/time",
         "expected a number, found a string"},
        {{{"phase", {{"fired", true}}}}, "/phase/fired", "'fired' of 'Phase' is a run-time-only field"},
        {{{"phases", {{{"repaet", 1}}}}}, "/phases/0/repaet", "'Phase' has no field 'repaet'"},
        {{{"numbers", {1, true}}}, "/numbers/1", "expected an integer, found a boolean"},
        {{{"changed", {{{"target", nullptr}}}}}, "/changed/0", "the listener names no method"},
        {{{"changed", {{{"method", "M"}, {"mode", 1}}}}}, "/changed/0/mode", "a listener has no 'mode'"},
    };
    for (const Case& c : cases) {
        // Caught by hand instead of with EXPECT_THROW, because the pointer, detail and message of
        // the error are each checked. An exception of another type is not caught here and fails
        // the test.
        try {
            reader.ReadObject(*subject, c.fields, at);
            ADD_FAILURE() << "no error for " << c.fields.dump();
        } catch (const FieldReadError& error) {
            EXPECT_EQ(error.get_pointer(), at + c.pointer) << c.fields.dump();
            EXPECT_EQ(error.get_detail(), c.detail) << c.fields.dump();
            EXPECT_EQ(error.message(), "main.scene.json:3:7: " + at + c.pointer + ": " + c.detail);
        }
    }
    // The fields as a whole must be a JSON object, so an array is refused even when it is empty.
    EXPECT_THROW(reader.ReadObject(*subject, Json::array(), at), FieldReadError);
    // With no resolver set, a reference is an error and is not quietly read as null.
    JsonFieldReader withoutResolver;
    EXPECT_THROW(withoutResolver.ReadObject(*subject, Json{{"target", {{"ref", 1}}}}, at), FieldReadError);
}

TEST_F(FieldsTest, ClonerRemapsReferencesInsideTheTreeAndKeepsOutsideOnes) {
    // The parentheses hold the children, so Point lies under Spawner. The copy has the same shape
    // under other names, and the two trees are paired by hand below.
    const testkit::ObjectTree original = testkit::BuildTree("Spawner(Point)");
    const testkit::ObjectTree copy = testkit::BuildTree("SpawnerCopy(PointCopy)");
    const Ref<Everything> from = original.Add<Everything>("Spawner");
    const Ref<Everything> to = copy.Add<Everything>("SpawnerCopy");
    // The first phase stays at its defaults and the second carries the data, so the index of an
    // element has to survive the copy too.
    from->phases.resize(2);
    from->phases[1].entries.push_back({"inner", original["Point"], 3.0f});
    // Points outside the tree. This object gets no entry in the table, so the copy must refer to
    // the same one.
    from->phases[1].entries.push_back({"outer", other, 4.0f});
    from->phases[1].anchor = original["Point"]->get_transform();
    from->phases[1].fired = true;
    from->target = other;
    from->objectKey = "Spawner:key";
    // The listener points at its own component, so the copied event has to point at the copy or it
    // would call back into the original.
    from->changed.AddPersistentListener({from, "Ping", PersistentListenerMode::Void, Variant()});
    from->title = "copied";

    FieldCloner::RemapTable table;
    // The table maps ids to ids, from an original object to its counterpart.
    const auto pair = [&](const Ref<Object>& a, const Ref<Object>& b) { table[a.get_id()] = b.get_id(); };
    pair(original["Spawner"], copy["SpawnerCopy"]);
    pair(original["Point"], copy["PointCopy"]);
    // A transform has an id apart from its game object's, so it needs its own entry. Without one,
    // the copied anchor would still point into the original tree.
    pair(original["Point"]->get_transform(), copy["PointCopy"]->get_transform());
    pair(from, to);
    // The table is complete before the copy starts, including the entry for the component being
    // copied, which the listener's target needs.
    FieldCloner(table).CopyObject(*from, *to);

    // These two asserts stop the test before the indexing below could reach past a list that is
    // too short.
    ASSERT_EQ(to->phases.size(), 2u);
    ASSERT_EQ(to->phases[1].entries.size(), 2u);
    EXPECT_TRUE(to->phases[1].entries[0].value == copy["PointCopy"]);
    EXPECT_TRUE(to->phases[1].entries[1].value == other);
    EXPECT_TRUE(to->phases[1].anchor == copy["PointCopy"]->get_transform());
    EXPECT_FALSE(to->phases[1].fired);  // run-time-only
    EXPECT_TRUE(to->target == other);
    // Set on the source but registered as run-time-only, so the copy keeps its own empty value.
    EXPECT_TRUE(to->objectKey.empty());
    EXPECT_EQ(to->title, "copied");
    ASSERT_EQ(to->changed.GetPersistentEventCount(), 1);
    EXPECT_TRUE(to->changed.get_persistentCalls()[0].target == to);
    // Changing the source afterwards must not show in the copy, so the lists and the records in
    // them may not be shared.
    from->phases[1].entries[0].name = "changed later";
    EXPECT_EQ(to->phases[1].entries[0].name, "inner");  // a deep copy

    // The two objects must be of matching types. A Panel does not have the fields of Everything,
    // so the copy is refused as a whole.
    EXPECT_THROW(FieldCloner(table).CopyObject(*from, *panel), ArgumentError);
}

TEST_F(FieldsTest, BinderGivesTypedAccessToAnimatableFields) {
    const TypeInfo& type = Everything::StaticType();
    struct Case {
        const char* path;
        bool bindable;
    };
    // Numbers, booleans and references can be bound, as can single components of vectors and
    // colours. A string or a whole colour cannot, nor can a component the type lacks, such as w on
    // a colour. The path "phases[1].repeat" binds from the types alone, without any list to look
    // into. A path that does not fit gives an empty result instead of an exception.
    for (const Case& c : {Case{"speed", true}, Case{"count", true}, Case{"flag", true}, Case{"tint.a", true},
                          Case{"v3.z", true}, Case{"target", true}, Case{"phase.repeat", true},
                          Case{"phases[1].repeat", true}, Case{"inherited", true}, Case{"title", false},
                          Case{"tint", false}, Case{"tint.w", false}, Case{"speed.x", false},
                          Case{"missing", false}, Case{"objectKey", false}, Case{"phases[x].repeat", false},
                          Case{"count[0]", false}, Case{"", false}, Case{"tint.a.b", false}}) {
        EXPECT_EQ(FieldBinder::Bind(type, c.path).has_value(), c.bindable) << c.path;
    }
    // A binding is made from the type, and the object is passed with each call, so it is not tied
    // to one instance.
    FieldBinder::Bind(type, "speed")->SetFloat(*subject, 4.5f);
    FieldBinder::Bind(type, "count")->SetInt(*subject, 8);
    FieldBinder::Bind(type, "flag")->SetBool(*subject, true);
    FieldBinder::Bind(type, "tint.a")->SetFloat(*subject, 0.5f);
    FieldBinder::Bind(type, "target")->SetObject(*subject, other);
    EXPECT_EQ(subject->speed, 4.5f);
    EXPECT_EQ(subject->count, 8);
    EXPECT_TRUE(subject->flag);
    // Only alpha changes. The other three channels keep the 1 they have from the default white.
    EXPECT_TRUE(subject->tint.Equals(Color(1.0f, 1.0f, 1.0f, 0.5f)));
    EXPECT_TRUE(subject->target == other);
    EXPECT_EQ(FieldBinder::Bind(type, "tint.a")->GetFloat(*subject), 0.5f);

    // The accessor must match the kind of the field: a float is not rounded into an integer field,
    // it is refused.
    EXPECT_THROW(FieldBinder::Bind(type, "count")->SetFloat(*subject, 1.0f), InvalidCastError);
    // References are checked against the declared type when they are set, and a Panel is not a
    // GameObject.
    EXPECT_THROW(FieldBinder::Bind(type, "target")->SetObject(*subject, panel), InvalidCastError);
    FieldBinder::Bind(type, "anything")->SetObject(*subject, panel);  // a plain object field takes any object
    EXPECT_TRUE(subject->anything == panel);
    // Bound while the list is still empty. The index is checked at each access, so setting throws
    // first and works once the list has grown. The binding therefore keeps the route to the
    // element rather than its address.
    const auto listed = FieldBinder::Bind(type, "phases[1].repeat");
    EXPECT_THROW(listed->SetInt(*subject, 2), IndexOutOfRangeError);
    subject->phases.resize(2);
    listed->SetInt(*subject, 2);
    EXPECT_EQ(subject->phases[1].repeat, 2);
}

TEST_F(FieldsTest, PathsReachValuesForTheReaderToOverride) {
    // The lists get their size before the path is resolved, since the cursor holds the address of
    // an element and a later resize could move it.
    subject->phases.resize(1);
    subject->phases[0].entries.resize(2);
    // Parsing needs only the type, so a misspelled or run-time-only name fails here, before any
    // object is involved.
    const FieldPath path = FieldPath::Parse(Everything::StaticType(), "phases[0].entries[1].time");
    const FieldCursor cursor = path.Resolve(*subject);
    // The cursor's type and address are all the reader needs, so one nested value is replaced and
    // nothing around it is read. The last argument only labels errors.
    reader.ReadValue(*cursor.type, cursor.address, Json(7.5),
                     "/overrides/#Everything.phases[0].entries[1].time");
    EXPECT_EQ(subject->phases[0].entries[1].time, 7.5f);
    EXPECT_THROW(FieldPath::Parse(Everything::StaticType(), "phases[0].entries[1].when"), ArgumentError);
    EXPECT_THROW(FieldPath::Parse(Everything::StaticType(), "phase.fired"), ArgumentError);
    // In a JSON pointer a tilde becomes ~0 and a slash becomes ~1. The tilde has to be escaped
    // first, or the one in a new ~1 would be escaped again.
    EXPECT_EQ(JsonPointerToken("a/b~c"), "a~1b~0c");
}

TEST_F(FieldsTest, PersistentEventsReadFromFieldsCallTheirTargets) {
    // Reading resolves id 3 to the panel and stores the method's name. The JSON gives no mode or
    // argument for the call.
    reader.ReadObject(*subject, Json{{"changed", {{{"target", {{"ref", 3}}}, {"method", "OnMusicChanged"}}}}},
                      "");
    // The call finds the method by its registered name and passes the event's own argument on, so
    // 0.75 arrives in the panel's volume.
    subject->changed.Invoke(0.75f);
    EXPECT_EQ(panel->volume, 0.75f);
}

}  // namespace
}  // namespace engine
