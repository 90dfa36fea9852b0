// The helper library: messages by name, collection, name tables, vector and curve forms, the ground
// probe and scene-graph helpers, animator helpers, log categories and traces, downloads and text forms.
#include "game/core/CommonUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/BinaryReader.h"
#include "engine/base/BinaryWriter.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/MemoryStream.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/core/NamedObject.h"
#include "game/core/TextWidth.h"
#include "tests/engine/animation/AnimationKit.h"
#include "tests/support/InEveryLocale.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Variant;

// Answers "Ping" with and without a text.
class Pinged : public engine::MonoBehaviour {
    ENGINE_TYPE(Pinged, engine::MonoBehaviour, "Test.Pinged")

public:
    void Ping() { testkit::CallJournal::Record(get_name() + ".Ping()"); }
    void PingWith(std::string text) { testkit::CallJournal::Record(get_name() + ".Ping(" + text + ")"); }
    static void Reflect(engine::Reflector<Pinged>& v) {
        // Both overloads go under the one name "Ping", so the argument list decides which of them
        // runs: with "hi" the journal gets "A.Ping(hi)".
        v.method("Ping", &Pinged::Ping).method("Ping", &Pinged::PingWith);
    }
};

// Gives each test a freshly loaded tree in which some objects are inactive and some carry no
// Pinged, so the journal shows exactly which objects a helper reached.
class CommonUtilsTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The reflected methods have to be known before a helper can look "Ping" up by name, so
        // the type is registered before the scene adds it.
        engine::TypeRegistry::Register<Pinged>();
        // Layers 8 and 9 serve two tests: the ground probe, which accepts 8 and ignores 9, and the
        // parent search, which takes the layer by its name.
        engine::ProjectSettings::SetLayerName(8, "Ground");
        engine::ProjectSettings::SetLayerName(9, "Wall");
        engine::ProjectSettings::set_tags({"Enemy"});
        // A leading '-' makes an object inactive. B1 and Child are switched on themselves but sit
        // below inactive parents. A2, C and C1 to C3 get no Pinged and so leave no journal entry.
        tree = world().LoadScene(
            "main", "Root(A(A1 A2) -B(B1) C(C1 C2 C3)) -Asleep(Child)", [](const testkit::ObjectTree& t) {
                for (const char* name : {"Root", "A", "A1", "B", "B1", "Asleep", "Child"}) {
                    t.Add<Pinged>(name);
                }
            });
    }

    testkit::ObjectTree tree;
};

using Journal = std::vector<std::string>;

TEST_F(CommonUtilsTest, ASingleEmptyTextReachesTheParameterlessReceiver) {
    const std::vector<Variant> empty = {Variant(std::string())};
    const std::vector<Variant> text = {Variant(std::string("hi"))};
    CommonUtils::InvokeOnComponents(tree["A"], "Ping", empty);
    CommonUtils::InvokeOnComponents(tree["A"], "Ping", text);
    CommonUtils::InvokeOnComponents(tree["B"], "Ping",
                                    CommonUtils::noArgs);  // an inactive object still gets it
    // A name that no component answers is passed over without an exception and without a journal
    // entry.
    CommonUtils::InvokeOnComponents(tree["A"], "Unknown", CommonUtils::noArgs);
    EXPECT_EQ(testkit::CallJournal::Take(), (Journal{"A.Ping()", "A.Ping(hi)", "B.Ping()"}));
}

TEST_F(CommonUtilsTest, BroadcastsSkipInactiveSubtreesAndInactiveTargets) {
    // The walk goes from parent to child. B is inactive, which shuts out B1 as well although B1 is
    // switched on itself.
    CommonUtils::BroadcastRecursive(tree["Root"], "Ping", CommonUtils::noArgs);
    EXPECT_EQ(testkit::CallJournal::Take(), (Journal{"Root.Ping()", "A.Ping()", "A1.Ping()"}));
    // An inactive start ends the broadcast at once, unlike InvokeOnComponents, which does reach
    // the inactive B. Child hears nothing either.
    CommonUtils::BroadcastRecursive(tree["Asleep"], "Ping", CommonUtils::noArgs);
    EXPECT_TRUE(testkit::CallJournal::Take().empty());
}

TEST_F(CommonUtilsTest, CollectionAlwaysIncludesTheStartAndSkipsInactiveChildrenUnlessAsked) {
    // Turns the found components into object names, so one comparison checks both the selection
    // and the order, which is parent first and depth first.
    const auto names = [](const std::vector<Ref<Pinged>>& found) {
        Journal out;
        for (const Ref<Pinged>& p : found) {
            out.push_back(p->get_name());
        }
        return out;
    };
    EXPECT_EQ(names(CommonUtils::GetComponentsInChildrenList<Pinged>(tree["Root"], false)),
              (Journal{"Root", "A", "A1"}));
    EXPECT_EQ(names(CommonUtils::GetComponentsInChildrenList<Pinged>(tree["Root"], true)),
              (Journal{"Root", "A", "A1", "B", "B1"}));
    // The start is taken without a look at its active flag. Child counts too, though its parent is
    // off, because the filter goes by a child's own flag and not by its state in the hierarchy.
    EXPECT_EQ(names(CommonUtils::GetComponentsInChildrenList<Pinged>(tree["Asleep"], false)),
              (Journal{"Asleep", "Child"}));
    Journal visited;
    // The callback form visits the same components in the same order as the list form, without
    // building a list.
    CommonUtils::CollectComponentsInChildren<Pinged>(
        tree["Root"], [&visited](const Ref<Pinged>& p) { visited.push_back(p->get_name()); }, false);
    EXPECT_EQ(visited, (Journal{"Root", "A", "A1"}));
}

TEST_F(CommonUtilsTest, NameTablesAndEnumNamesCompareExactly) {
    const std::vector<NamedObject> table = {{"door", tree["A"]}, {"gate", tree["B"]}};
    EXPECT_EQ(CommonUtils::FindValueByName(table, "gate"), Ref<engine::Object>(tree["B"]));
    // An exact comparison tells "Gate" from "gate", and a name that is not found gives a null
    // reference rather than an exception.
    EXPECT_FALSE(CommonUtils::FindValueByName(table, "Gate"));
    EXPECT_EQ(CommonUtils::FindNameByValue(table, Ref<engine::Object>(tree["A"])), "door");
    EXPECT_EQ(CommonUtils::FindNameByValue(table, Ref<engine::Object>(tree["C"])), "");
    // The result points at the entry inside the caller's vector and is no copy, so it is good only
    // while the vector lives and does not reallocate.
    EXPECT_EQ(CommonUtils::FindByNameInList(table, "door"), &table[0]);

    // Starts at a value that is neither the parsed one nor the fallback, so every call below has
    // to write to it.
    engine::AnimatorControllerParameterType kind = engine::AnimatorControllerParameterType::Float;
    EXPECT_TRUE(CommonUtils::ParseEnumOrDefault(std::string_view("Trigger"), kind,
                                                engine::AnimatorControllerParameterType::Bool));
    EXPECT_EQ(kind, engine::AnimatorControllerParameterType::Trigger);
    // A failed parse returns false and also overwrites the output with the fallback: kind goes
    // from Trigger to Bool, so a caller cannot count on its old value surviving.
    EXPECT_FALSE(CommonUtils::ParseEnumOrDefault(std::string_view("trigger"), kind,
                                                 engine::AnimatorControllerParameterType::Bool));
    EXPECT_EQ(kind, engine::AnimatorControllerParameterType::Bool);
    // The text has to be an enumerator's name; digits are refused like any other unknown word.
    EXPECT_FALSE(CommonUtils::ParseEnumOrDefault(std::string_view("9"), kind,
                                                 engine::AnimatorControllerParameterType::Int));
}

TEST(CommonUtilsFormsTest, BinaryFormsAreLittleEndianComponentByComponent) {
    engine::MemoryStream stream;
    {
        engine::BinaryWriter writer(stream);
        CommonUtils::WriteFixInt2(writer, FixInt2(1000, -1));
        CommonUtils::WriteFixInt3(writer, FixInt3(1, 2, 3));
        CommonUtils::WriteVector3(writer, {1.5f, -2.0f, 0.25f});
        // Only x and w are set here. y and z are still written with their defaults, because the
        // form has a fixed length.
        engine::Quaternion q;
        q.x = 0.5f;
        q.w = -1.0f;
        CommonUtils::WriteQuaternion(writer, q);
    }
    const std::vector<uint8_t> bytes = stream.ToArray();
    // Two and three 32-bit integers, then three and four floats, make 48 bytes. Nothing is left
    // for tags or lengths, so a reader must ask for the values in the order they were written.
    ASSERT_EQ(bytes.size(), 8u + 12u + 12u + 16u);
    // 1000 is 0x3E8 and goes out lowest byte first as E8 03 00 00; -1 in two's complement is four
    // FF bytes.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0xE8, 0x03, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Writing left the position at the end of the stream, so it has to go back to 0 before the
    // first read.
    stream.set_Position(0);
    engine::BinaryReader reader(stream);
    EXPECT_EQ(CommonUtils::ReadFixInt2(reader), FixInt2(1000, -1));
    EXPECT_EQ(CommonUtils::ReadFixInt3(reader), FixInt3(1, 2, 3));
    EXPECT_TRUE(CommonUtils::ReadVector3(reader).Equals({1.5f, -2.0f, 0.25f}));
    const engine::Quaternion back = CommonUtils::ReadQuaternion(reader);
    EXPECT_EQ(back.x, 0.5f);
    EXPECT_EQ(back.w, -1.0f);
    // The four reads above used up all 48 bytes, so a further read raises instead of returning
    // zeros.
    EXPECT_THROW(CommonUtils::ReadFixInt2(reader), engine::EndOfStreamError);
}

TEST(CommonUtilsFormsTest, VectorTextsUseFixedFormatsInEveryLocale) {
    testkit::InEveryLocale([](const char* locale) {
        // x and y get three decimals but z only two. The decimal sign must stay a point in every
        // locale, because the comma already separates the components.
        EXPECT_EQ(CommonUtils::Vector3ToString({1.25f, -2.0f, 10.0f}), "1.250,-2.000,10.00") << locale;
        EXPECT_TRUE(CommonUtils::ParseVector3("1.5,2,-3").Equals({1.5f, 2.0f, -3.0f})) << locale;
    });
    // Components after the third are ignored, while a missing one raises an index error and an
    // unreadable one a format error.
    EXPECT_TRUE(CommonUtils::ParseVector3("1,2,3,4").Equals({1.0f, 2.0f, 3.0f}));
    EXPECT_THROW(CommonUtils::ParseVector3("1,2"), engine::IndexOutOfRangeError);
    EXPECT_THROW(CommonUtils::ParseVector3("1,x,3"), engine::FormatError);
    // 0.125 is an exact tie and goes toward zero to 0.12. 1.005f is stored slightly below 1.005,
    // so it gives 1.0 without being a tie.
    EXPECT_TRUE(CommonUtils::RoundVector3({0.125f, -0.125f, 1.005f}).Equals({0.12f, -0.12f, 1.0f}));
}

TEST(CommonUtilsFormsTest, CurveTextsCarryEveryKeyField) {
    // The text starts with the number of keys, so an empty curve is just that count.
    EXPECT_EQ(CommonUtils::CurveToText(engine::AnimationCurve()), "0");
    EXPECT_TRUE(CommonUtils::CurveFromText("0").get_keys().empty());
    engine::AnimationCurve curve;
    engine::Keyframe key(0.5f, 2.0f);
    key.inTangent = -1.5f;
    key.outTangent = 0.25f;
    key.tangentMode = 3;
    curve.AddKey(key);
    curve.AddKey(1.0f, 4.0f);
    const std::string text = CommonUtils::CurveToText(curve);
    // After the count 2, each key takes five fields: time, value, tangent mode, in tangent, out
    // tangent. The second key, built from time and value alone, ends in three zeros.
    EXPECT_EQ(text, "2,0.5,2,3,-1.5,0.25,1,4,0,0,0");
    const engine::AnimationCurve back = CommonUtils::CurveFromText(text);
    ASSERT_EQ(back.get_keys().size(), 2u);
    EXPECT_EQ(back.get_keys()[0].tangentMode, 3);
    EXPECT_EQ(back.get_keys()[0].inTangent, -1.5f);
    // The count promises two keys, ten fields in all, but only four follow. The parser runs past
    // the end while still on the first key and raises instead of returning a shorter curve.
    EXPECT_THROW(CommonUtils::CurveFromText("2,0.5,2,3,-1.5"), engine::IndexOutOfRangeError);
}

TEST_F(CommonUtilsTest, TheGroundProbeSnapsUpFromJustBelowOrDownFromFarAbove) {
    // Places a box by its centre, so its top lies at center.y + size.y / 2; only the layer
    // separates ground from wall.
    const auto ground = [](const char* name, engine::Vector2 center, engine::Vector2 size, int32_t layer) {
        const Ref<GameObject> object = GameObject::Create(name);
        object->set_layer(layer);
        object->get_transform()->set_position({center.x, center.y, 0.0f});
        object->AddComponent<engine::BoxCollider2D>()->set_size(size);
        return object;
    };
    const Ref<GameObject> floor = ground("Floor", {0.0f, 0.5f}, {10.0f, 1.0f}, 8);  // top at y = 1
    const Ref<GameObject> ledge = ground("Ledge", {0.0f, 5.1f}, {2.0f, 0.2f}, 8);   // top at y = 5.2
    ground("Wall", {20.0f, 0.0f}, {1.0f, 10.0f}, 9);
    engine::Vector3 point;
    // The start lies inside the floor, 0.3 below its top, and the result moves up to y = 1. The
    // ledge at 5.2 is too far above to be taken with the flag off.
    EXPECT_EQ(CommonUtils::ProbeGround({0.0f, 0.7f, 2.0f}, false, point), floor);
    EXPECT_FLOAT_EQ(point.y, 1.0f);
    // The probe works in two dimensions; z comes through from the start position.
    EXPECT_EQ(point.z, 2.0f);
    // With the flag on the probe looks from far above, so from y = 3 it finds the ledge at 5.2
    // before the floor at 1, although the floor is the one underneath the start.
    EXPECT_EQ(CommonUtils::ProbeGround({0.0f, 3.0f, 0.0f}, true, point), ledge);
    EXPECT_FLOAT_EQ(point.y, 5.2f);
    EXPECT_FALSE(CommonUtils::ProbeGround({20.0f, 3.0f, 0.0f}, true, point));  // walls are not ground
    // A miss still writes the output: it gets the start position back, not the hit left over from
    // the call before.
    EXPECT_TRUE(point.Equals({20.0f, 3.0f, 0.0f}));
    EXPECT_FLOAT_EQ(CommonUtils::SnapToGround({0.0f, 0.7f, 0.0f}).y, 1.0f);
}

TEST_F(CommonUtilsTest, SceneGraphHelpersWalkInactiveDescendantsToo) {
    CommonUtils::SetTagRecursive(tree["Root"], "Enemy");
    // B1 sits under the inactive B, so the tag has passed through a switched-off parent.
    EXPECT_EQ(tree["B1"]->get_tag(), "Enemy");
    // Without the flag only the direct children A, B and C count. With it the six objects below
    // them are added, which makes 9; inactive ones count in both cases.
    EXPECT_EQ(CommonUtils::CountChildren(tree["Root"], false), 3);
    EXPECT_EQ(CommonUtils::CountChildren(tree["Root"], true), 9);
    // Root and A1 are both put on the layer, so the result shows that the search begins at the
    // parent and leaves the component's own object out.
    tree["Root"]->set_layer(8);
    tree["A1"]->set_layer(8);
    const Ref<Pinged> leaf = tree["A1"]->GetComponent<Pinged>();
    EXPECT_EQ(CommonUtils::FindParentOnLayer(leaf, "Ground"),
              tree["Root"]->get_transform());  // not A1 itself
    EXPECT_FALSE(CommonUtils::FindParentOnLayer(leaf, "Wall"));
}

TEST(CommonUtilsAnimatorTest, OverriddenClipsTriggersAndStateLengths) {
    testkit::TestWorld world;
    const Ref<engine::AnimationClip> idle = testkit::MakeClip("idle", 2.0f);
    const Ref<engine::AnimationClip> punch = testkit::MakeClip("unit_punch", 0.5f);
    const Ref<engine::AnimationClip> kickAlt = testkit::MakeClip("kick_alt", 0.5f);
    const Ref<engine::AnimatorController> base =
        testkit::ControllerBuilder()
            .Parameter("Hit", engine::AnimatorControllerParameterType::Trigger)
            .Parameter("Busy", engine::AnimatorControllerParameterType::Bool)
            .Clip(idle)
            .Clip(punch)
            .Clip(kickAlt)
            .Layer("Base")
            .State("Idle", "idle", 0.0f)
            .State("Punch", "unit_punch")
            .State("Kick", "kick_alt")
            .Build();
    const Ref<engine::AnimatorOverrideController> overrides =
        engine::NewObject<engine::AnimatorOverrideController>(base);
    // False has two meanings here: the slot exists but still plays its base clip, or, as with
    // "unknown", there is no such slot.
    EXPECT_FALSE(CommonUtils::IsClipOverridden(overrides, "punch", false));  // the slot plays its base clip
    EXPECT_FALSE(CommonUtils::IsClipOverridden(overrides, "unknown", false));
    CommonUtils::SetOverrideClip(overrides, "punch",
                                 testkit::MakeClip("heavy", 0.7f));  // found by its prefix
    EXPECT_TRUE(CommonUtils::IsClipOverridden(overrides, "punch", false));
    CommonUtils::SetOverrideClip(overrides, "kick_alt", testkit::MakeClip("sweep", 0.7f));
    // With the last argument true, the short name "kick" is enough to find the slot of "kick_alt".
    EXPECT_TRUE(CommonUtils::IsClipOverridden(overrides, "kick", true));

    const Ref<GameObject> actor = GameObject::Create("Actor");
    const Ref<engine::Animator> animator = actor->AddComponent<engine::Animator>();
    animator->set_runtimeAnimatorController(base);
    EXPECT_TRUE(CommonUtils::HasParameter(animator, "Busy"));
    EXPECT_FALSE(CommonUtils::HasParameter(animator, "busy"));
    // One trigger and one bool are set before the reset, which goes by parameter type and
    // therefore must leave Busy true.
    animator->SetTrigger("Hit");
    animator->SetBool("Busy", true);
    CommonUtils::ResetAllTriggers(animator);
    animator->Update(0.0f);
    EXPECT_TRUE(animator->GetBool("Busy"));
    // Idle is the first state and its clip lasts 2 s. At speed 0 the helper answers 1, so callers
    // get a finite number to work with.
    EXPECT_EQ(CommonUtils::GetCurrentStateLength(animator, 0), 1.0f);  // speed 0: infinitely long
}

TEST(CommonUtilsLogTest, MutedCategoriesAndTracesWriteOnlyWhatTheyShould) {
    testkit::TestWorld world;
    CommonUtils::MuteCategory("noise");
    CommonUtils::LogCategory("dropped", "noise");
    CommonUtils::LogCategory("kept", "net");
    // The muted message leaves no line at all, while the kept one carries its category before the
    // bar.
    EXPECT_EQ(world.TakeLog(), (Journal{"Log: CommonUtils::LogCategory: net | kept"}));

    CommonUtils::Trace("unseen", 5);
    CommonUtils::DumpTraces(5);
    EXPECT_TRUE(world.TakeLog().empty());  // tracing is off
    CommonUtils::SetTracing(true);
    // Even with no step to show, a dump made while tracing is on has three lines: header, tick and
    // footer.
    CommonUtils::DumpTraces(6);
    EXPECT_EQ(world.TakeLog(), (Journal{"Log: CommonUtils::DumpTraces: ---- trace ----",
                                        "Log: CommonUtils::DumpTraces: tick 6",
                                        "Log: CommonUtils::DumpTraces: ---- end ----"}));
    CommonUtils::Trace("step", 6);
    CommonUtils::DumpTraces(6);
    // A traced step adds two lines to the three that frame a dump; after ClearTraces the count is
    // back to three.
    EXPECT_EQ(world.TakeLog().size(), 5u);
    CommonUtils::ClearTraces();
    CommonUtils::DumpTraces(6);
    EXPECT_EQ(world.TakeLog().size(), 3u);
}

TEST(CommonUtilsTextTest, Md5HexAndFullWidthForms) {
    // The 16 digest bytes are written as 32 lowercase hexadecimal digits.
    EXPECT_EQ(CommonUtils::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TextWidth::ToFullWidth("A1"), "\xEF\xBC\xA1\xEF\xBC\x91");
    // The space becomes U+3000, which lies outside the run that holds the full-width letters and
    // so needs a case of its own. The line break has no wide form and stays.
    EXPECT_EQ(TextWidth::ToFullWidth("a b\n"), "\xEF\xBD\x81\xE3\x80\x80\xEF\xBD\x82\n");
    // '!' and '~' are the first and last printable ASCII characters after the space, so the round
    // trip covers both ends of the converted range.
    EXPECT_EQ(TextWidth::ToHalfWidth(TextWidth::ToFullWidth("A1 ~!")), "A1 ~!");
    EXPECT_EQ(TextWidth::ToHalfWidth("\xE4\xB8\xAD"), "\xE4\xB8\xAD");  // other characters stay
}

TEST(CommonUtilsDownloadTest, AFileIsReadAndAFailureGivesNothing) {
    testkit::TestWorld world;
    engine::test::TempFolder folder;
    const std::string path = folder.get_Path() + "/data.txt";
    engine::File::WriteAllText(path, "payload");
    // A plain path without a scheme is accepted and read as a local file.
    EXPECT_EQ(CommonUtils::DownloadText(path), std::optional<std::string>("payload"));
    EXPECT_EQ(CommonUtils::DownloadBytes(path)->size(), 7u);
    // A failed download does not throw: the caller gets an empty optional and the log one ordinary
    // entry, not an error.
    EXPECT_FALSE(CommonUtils::DownloadText(folder.get_Path() + "/missing.txt").has_value());
    EXPECT_EQ(world.get_log().Count(engine::LogType::Log, "CommonUtils::Download: failed"), 1);
}

}  // namespace
}  // namespace game
