// Animation content files: clip libraries, controllers and overrides loaded through the asset database,
// an animator on a prefab playing them, and every rejection naming the file, position and state.
#include "engine/animation/ControllerReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimationClipLibrary.h"
#include "engine/animation/ClipLibraryReader.h"
#include "engine/object/Transform.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "tests/engine/animation/AnimationKit.h"
#include "tests/support/ContentFixtures.h"

namespace engine {
namespace {

using testkit::EventReceiver;
using testkit::JournalState;
using testkit::Roller;
using Lines = std::vector<std::string>;

// Tests in this fixture either load files below the animation fixtures through the asset database,
// or hand a JSON text straight to a reader with ErrorOf. The base class supplies the journal and
// the captured log that the tests read.
class AnimationContentTest : public testkit::AnimatorTest {
protected:
    // The base fixture is set up first, then the types are registered, because the content files
    // name components and state behaviours by type. The database is emptied before its root is
    // pointed at the animation fixtures.
    void SetUp() override {
        AnimatorTest::SetUp();
        testkit::RegisterContentFixtures();
        RegisterAnimationTypes();
        AssetDatabase::Reset();
        AssetDatabase::set_contentRoot(FIXTURES_DIR "/animation");
    }
    // The loaded assets are released before the base fixture is taken down, the reverse of the
    // order in SetUp.
    void TearDown() override {
        AssetDatabase::Reset();
        AnimatorTest::TearDown();
    }

    /// The error reading `text` as file `file` with `read` gives (empty when it reads).
    static std::string ErrorOf(
        const std::string& text, const std::string& file,
        const std::function<LoadedAsset(const ContentDocument&, const std::string&)>& read) {
        try {
            // Parsing and reading stand in one try block, so bad JSON and bad content are reported
            // the same way. The file name is passed to both steps because either may have to put
            // it into its message.
            const LoadedAsset asset = read(ContentDocument::Parse(text, file), file);
            // A text that reads has made an asset that no one keeps, so it is destroyed at once
            // and does not stay among the live objects.
            Object::DestroyImmediate(asset.main);
            return "";
        } catch (const ContentError& error) {
            // Only ContentError is turned into text. An exception of another type leaves this
            // function and fails the test.
            return error.what();
        }
    }
};

TEST_F(AnimationContentTest, ControllerAndOverrideFilesLoadAsTheyAreWritten) {
    const Ref<AnimatorOverrideController> hero =
        AssetDatabase::Load<AnimatorOverrideController>("animators/hero.override.json");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->get_name(), "hero");
    const Ref<AnimatorController> character = hero->get_runtimeAnimatorController().As<AnimatorController>();
    ASSERT_TRUE(character);
    // The override's base and a direct load of the same path have to be one object. A second copy
    // with equal contents would fail here.
    EXPECT_EQ(character, AssetDatabase::Load<AnimatorController>("animators/character.controller.json"));
    EXPECT_EQ(character->get_name(), "character");

    const std::vector<AnimatorControllerParameter>& parameters = character->get_parameters();
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(parameters[1].type, AnimatorControllerParameterType::Trigger);
    EXPECT_EQ(parameters[2].defaultInt, 2);
    EXPECT_EQ(parameters[3].defaultFloat, 0.5f);

    ASSERT_EQ(character->get_layers().size(), 1u);
    const AnimatorControllerLayer& base = character->get_layers()[0];
    ASSERT_EQ(base.states.size(), 4u);
    // The hash is compared with a fixed number instead of a fresh call of the hash function, so a
    // change to the function itself is noticed.
    EXPECT_EQ(base.states[0].fullPathHash, static_cast<int32_t>(0x419AF9B4u));
    EXPECT_EQ(base.states[0].tag, "Calm");
    ASSERT_EQ(base.states[0].behaviours.size(), 1u);
    EXPECT_EQ(base.states[0].behaviours[0].Cast<JournalState>()->label, "idle");
    // Conditions are checked as read: mode Greater with threshold 2, so an integer of 3 satisfies
    // it and 2 does not. The next test relies on this when it sets Stage.
    EXPECT_EQ(base.states[0].transitions[1].conditions[0].mode, AnimatorConditionMode::Greater);
    EXPECT_EQ(base.states[0].transitions[1].conditions[0].threshold, 2.0f);
    EXPECT_TRUE(base.states[2].transitions[0].hasExitTime);
    ASSERT_EQ(base.anyStateTransitions.size(), 1u);
    // The file gives the destination of a transition as a state name, and loading resolves it to
    // an index into the layer's states. Index 2 is the state whose own transition with an exit
    // time was checked just above.
    EXPECT_EQ(base.anyStateTransitions[0].destinationIndex, 2);

    std::vector<AnimatorOverrideController::ClipPair> pairs;
    hero->GetOverrides(pairs);
    Lines names;
    for (const auto& [original, playing] : pairs) {
        names.push_back(original->get_name() + ">" + playing->get_name());
    }
    // The list has one pair for every clip slot of the base. A slot without an override is paired
    // with its own clip, as in "idle>idle", and only primary is replaced.
    EXPECT_EQ(names, (Lines{"idle>idle", "walk>walk", "hit>hit", "primary>hero_primary"}));

    const Ref<AnimationClip> primary =
        AssetDatabase::Load<AnimationClip>("clips/hero.clips.json", "hero_primary");
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->get_frameRate(), 30.0f);
    ASSERT_EQ(primary->get_events().size(), 3u);
    EXPECT_EQ(primary->get_events()[1].floatParameter, 1.5f);
    ASSERT_EQ(primary->get_curves().size(), 2u);
    EXPECT_TRUE(primary->get_curves()[1].step);
    EXPECT_EQ(primary->get_curves()[0].curve.get_keys()[1].outTangent, 1.0f);
    ASSERT_EQ(primary->get_frames().size(), 1u);
    // A frame key holds the sprite object itself, so it is compared by identity with the sub-asset
    // loaded from the sheet.
    EXPECT_EQ(primary->get_frames()[0].keys[2].value,
              AssetDatabase::Load<Object>("sprites/hero.testsheet.json", "atk_2"));
    // The clip loaded by its name and the first clip of its library are the same object, so
    // loading one clip does not make a copy of it.
    EXPECT_EQ(AssetDatabase::Load<AnimationClipLibrary>("clips/hero.clips.json")->get_clips()[0], primary);
}

TEST_F(AnimationContentTest, APrefabsAnimatorPlaysTheFilesItNames) {
    const Ref<GameObject> prefab = AssetDatabase::Load<GameObject>("prefabs/hero.prefab.json");
    ASSERT_TRUE(prefab);
    // The animator runs on an instance, not on the prefab, which is why the journal lines below
    // start with "Hero(Clone)".
    const Ref<GameObject> hero = Object::Instantiate(prefab);
    const Ref<Animator> animator = hero->GetComponent<Animator>();
    const Ref<Transform> body = hero->get_transform()->Find("Body");
    const Ref<Roller> bodyRoller = body->GetComponent<Roller>();
    // The sprite is looked up again at every call, so each check sees what the latest update has
    // set. A roller without a sprite gives "none" instead of reading through a null reference.
    const auto sprite = [&] {
        return bodyRoller->sprite ? bodyRoller->sprite->get_name() : std::string("none");
    };
    ASSERT_TRUE(animator->get_isInitialized());

    // A step of zero enters the default state and shows its first frame without moving time
    // forward.
    animator->Update(0.0f);
    EXPECT_EQ(sprite(), "idle_0");
    EXPECT_EQ(Journal(), (Lines{"idle.Enter", "idle.Update"}));
    // Nothing has set Stage yet, so 2 is the default from the controller file. It does not pass a
    // Greater 2 condition, and the animator stays in Idle.
    EXPECT_EQ(animator->GetInteger("Stage"), 2);

    animator->SetInteger("Stage", 3);  // Idle -> Primary, which plays the hero's clip
    animator->Update(0.05f);
    // Journal hands over the collected lines and starts again empty. The lines of this state
    // change are dropped, so the check further down sees only the clip's events.
    Journal();
    // Stage goes back while the attack plays. Left at 3, it would satisfy the condition again as
    // soon as the animator returned to Idle.
    animator->SetInteger("Stage", 0);
    EXPECT_EQ(sprite(), "atk_0");
    EXPECT_FALSE(bodyRoller->get_enabled());
    animator->Update(0.15f);
    EXPECT_EQ(sprite(), "atk_1");
    // The enabled flag goes from off to on to off over the three checks, which shows that the clip
    // drives a boolean property along with the position and the sprite.
    EXPECT_TRUE(bodyRoller->get_enabled());
    // The position is the result of float arithmetic on a curve, so it is compared with a small
    // tolerance, unlike the names and flags around it.
    EXPECT_FLOAT_EQ(body->get_localPosition().x, 0.15f);
    animator->Update(0.2f);
    EXPECT_EQ(sprite(), "atk_2");
    EXPECT_FALSE(bodyRoller->get_enabled());
    // The journal was not read between the two updates, so it holds the events of both, in the
    // order of their times.
    EXPECT_EQ(Journal(), (Lines{"Hero(Clone).Say(0.1,0.1)", "Hero(Clone).Amount(1.500000)"}));
    animator->Update(0.05f);  // the end: the exit time leads back to Idle
    // The clip's last event is still delivered in the update that leaves the state, and it comes
    // before the lines of the new state.
    EXPECT_EQ(Journal(), (Lines{"Hero(Clone).Step", "idle.Enter", "idle.Update"}));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_EQ(sprite(), "idle_0");

    animator->SetTrigger("Hit");
    animator->Update(0.02f);
    // The trigger takes the animator out of Idle within one small update: Idle is left, then the
    // hit state is entered and updated in the same step.
    EXPECT_EQ(Journal(), (Lines{"idle.Exit", "hit.Enter", "hit.Update"}));
    // The state returns to Idle by time alone, with no parameter set in between. A step of 0.2 is
    // long enough to pass its exit.
    animator->Update(0.2f);
    EXPECT_EQ(Journal(), (Lines{"hit.Exit", "idle.Enter", "idle.Update"}));
}

TEST_F(AnimationContentTest, ControllerFilesNamingWhatIsNotThereFailNamingTheFileAndTheState) {
    // The messages are compared in full, line and column included, so an edit to one of these
    // fixture files that moves the faulty element has to be repeated here.
    const std::pair<const char*, const char*> cases[] = {
        {"animators/bad_unknown_parameter.controller.json",
         "animators/bad_unknown_parameter.controller.json:6:59: "
         "/layers/0/states/0/transitions/0/conditions/0/0: "
         "layer 'Base', state 'Idle': condition on undeclared parameter 'Running'"},
        {"animators/bad_missing_clip.controller.json",
         "animators/bad_missing_clip.controller.json:5:35: /layers/0/states/1/clip: layer 'Base', state "
         "'Jump': "
         "the clip library has no clip 'jump'"},
    };
    for (const auto& [path, message] : cases) {
        try {
            // The same file is loaded in two ways. This call throws the error; the Load further
            // down returns null instead and leaves the error in the log.
            AssetDatabase::LoadOrThrow(path, "", AnimatorController::StaticType());
            ADD_FAILURE() << path << " loaded";
        } catch (const ContentError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
        EXPECT_FALSE(AssetDatabase::Load<AnimatorController>(path));
        const std::vector<testkit::LoggedLine> log = TakeLog();
        // There is exactly one line for both attempts together, so the error is not logged twice.
        // The check also has to stop the test before log[0] is read from an empty list.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].kind, EngineLogKind::Error);
        EXPECT_NE(log[0].text.find(path), std::string::npos);
    }
    try {
        // The file names itself as its base. The load has to end with an error at "/base" instead
        // of going round in a circle.
        AssetDatabase::LoadOrThrow("animators/bad_self.override.json", "",
                                   RuntimeAnimatorController::StaticType());
        ADD_FAILURE() << "a base of its own loaded";
    } catch (const ContentError& error) {
        EXPECT_EQ(error.get_pointer(), "/base");
    }
}

// One rejected text: `pointer` is the JSON pointer of the element the error has to name, and
// `detail` is the complete rest of the message. An empty detail leaves the wording unchecked,
// while an empty pointer stands for the document as a whole.
struct BadFile {
    const char* label;
    const char* text;
    const char* pointer;
    const char* detail;
};

// The error names the file and position, then the pointer, then (when the case gives it) the detail.
void ExpectRejected(const BadFile& c, const std::string& error, const std::string& file) {
    SCOPED_TRACE(c.label);
    // A failed ASSERT leaves only this helper, so the caller goes on with its next case. The trace
    // above adds the label of the case to each failure.
    ASSERT_FALSE(error.empty()) << "it loaded";
    EXPECT_EQ(error.rfind(file + ":", 0), 0u) << error;
    // The separators on both sides make the match exact. For the pointer "/clips" the text
    // searched for is ": /clips: ", which an error at "/clips/0" does not contain.
    const std::string place = std::string(": ") + c.pointer + ": ";
    const size_t at = error.find(place);
    ASSERT_NE(at, std::string::npos) << error;
    if (*c.detail != '\0') {
        // Everything after the pointer is compared, so extra words at the end of the message fail
        // the case too.
        EXPECT_EQ(error.substr(at + place.size()), c.detail);
    }
}

TEST_F(AnimationContentTest, ControllerRejectionsNameTheirPlace) {
    // The order of the checks matters in several cases. An empty layer list is an error of its
    // own, yet the cases for the version, the unknown key and the parameters also have one and
    // expect their own error, so those are found first. "Roller" is a registered type but no state
    // behaviour, which tests the kind and not just the name.
    const BadFile cases[] = {
        {"version", R"({"format": "controller/2", "layers": []})", "/format", ""},
        {"unknown key", R"({"format": "controller/1", "layers": [], "speed": 1})", "/speed", ""},
        {"no layers", R"({"format": "controller/1", "layers": []})", "/layers", "a controller needs a layer"},
        {"parameter type",
         R"({"format": "controller/1", "parameters": [{"name": "A", "type": "Double"}], "layers": []})",
         "/parameters/0/type", "'Double' is not a parameter type (Float, Int, Bool or Trigger)"},
        {"trigger default",
         R"({"format": "controller/1", "parameters": [{"name": "A", "type": "Trigger", "default": true}], "layers": []})",
         "/parameters/0/default", "a trigger has no default"},
        {"parameter twice",
         R"({"format": "controller/1", "parameters": [{"name": "A", "type": "Bool"}, {"name": "A", "type": "Int"}], "layers": []})",
         "/parameters/1/name", "the parameter 'A' is declared twice"},
        {"behaviour type",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle", "behaviours": [{"type": "Roller"}]}]}]})",
         "/layers/0/states/0/behaviours/0/type", "'Roller' is not a state behaviour type"},
        {"behaviour field",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle", "behaviours": [{"type": "JournalState", "fields": {"label": 3}}]}]}]})",
         "/layers/0/states/0/behaviours/0/fields/label", ""},
        {"run-time field",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle", "behaviours": [{"type": "JournalState", "fields": {"enterCount": 3}}]}]}]})",
         "/layers/0/states/0/behaviours/0/fields/enterCount", ""},
        {"mode name",
         R"({"format": "controller/1", "parameters": [{"name": "A", "type": "Bool"}], "layers": [{"name": "Base", "states": [{"name": "Idle", "transitions": [{"to": "Idle", "conditions": [["A", "Is"]]}]}]}]})",
         "/layers/0/states/0/transitions/0/conditions/0/1", ""},
        {"mode for the type",
         R"({"format": "controller/1", "parameters": [{"name": "A", "type": "Bool"}], "layers": [{"name": "Base", "states": [{"name": "Idle", "transitions": [{"to": "Idle", "conditions": [["A", "Less", 1]]}]}]}]})",
         "/layers/0/states/0/transitions/0/conditions/0/1",
         "layer 'Base', state 'Idle': condition 'Less' does not fit the Bool parameter 'A'"},
        {"condition shape",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle", "transitions": [{"to": "Idle", "conditions": ["A"]}]}]}]})",
         "/layers/0/states/0/transitions/0/conditions/0", ""},
        {"destination",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle"}], "anyState": [{"to": "Fly"}]}]})",
         "/layers/0/anyState/0/to", "layer 'Base', any state: transition to unknown state 'Fly'"},
        {"self flag on a state's transition",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle", "transitions": [{"to": "Idle", "canTransitionToSelf": false}]}]}]})",
         "/layers/0/states/0/transitions/0/canTransitionToSelf", ""},
        {"negative duration",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle", "transitions": [{"to": "Idle", "duration": -0.1}]}]}]})",
         "/layers/0/states/0/transitions/0/duration", "a transition's duration cannot be negative"},
        {"weight",
         R"({"format": "controller/1", "layers": [{"name": "Base", "weight": 2, "states": [{"name": "Idle"}]}]})",
         "/layers/0/weight", "a layer's weight lies in [0, 1]"},
        {"default state",
         R"({"format": "controller/1", "layers": [{"name": "Base", "default": "Run", "states": [{"name": "Idle"}]}]})",
         "/layers/0/default", "layer 'Base': the default state 'Run' is not a state of the layer"},
        {"state twice",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle"}, {"name": "Idle"}]}]})",
         "/layers/0/states/1/name", "layer 'Base', state 'Idle' is declared twice"},
        {"empty layer", R"({"format": "controller/1", "layers": [{"name": "Base", "states": []}]})",
         "/layers/0/states", "layer 'Base' has no states"},
        {"clip library missing",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle"}]}], "clips": {"asset": "clips/none.clips.json"}})",
         "/clips", "no file 'clips/none.clips.json' in the content folder"},
        {"clip library of the wrong kind",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle"}]}], "clips": {"asset": "animators/hero.override.json"}})",
         "/clips", ""},
        {"clip library by sub-asset",
         R"({"format": "controller/1", "layers": [{"name": "Base", "states": [{"name": "Idle"}]}], "clips": {"asset": "clips/hero.clips.json", "name": "hero_primary"}})",
         "/clips", ""},
    };
    // The count is taken while the database is still empty, because SetUp has just reset it.
    const size_t before = ObjectTable::get_liveCount();
    for (const BadFile& c : cases) {
        // The text is given to the reader directly, so no such file has to exist. The name only
        // appears in the messages, which have to start with it.
        ExpectRejected(c, ErrorOf(c.text, "animators/bad.controller.json", &ControllerReader::ReadController),
                       "animators/bad.controller.json");
    }
    // Some cases refer to real fixture files, which are loaded and kept by the database although
    // the controller is refused. They are released first, so that a remaining difference comes
    // from the failed reads.
    AssetDatabase::Reset();
    EXPECT_EQ(ObjectTable::get_liveCount(), before);  // nothing of a failed file stays
}

TEST_F(AnimationContentTest, ClipLibraryRejectionsNameTheirPlace) {
    // The limits are tested at their edges: a length of 0 is refused, and so are two keys at 0.5,
    // since times have to grow strictly. 1e39 is a valid JSON number but larger than a float can
    // hold. Where no single key is to blame, as with a missing length or two event arguments, the
    // pointer names the enclosing object. Empty key lists do not get in the way of the error a
    // case is about.
    const BadFile cases[] = {
        {"no length", R"({"format": "clips/1", "clips": [{"name": "a"}]})", "/clips/0", ""},
        {"zero length", R"({"format": "clips/1", "clips": [{"name": "a", "length": 0}]})", "/clips/0/length",
         "a clip's length must be positive"},
        {"clip twice",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1}, {"name": "a", "length": 1}]})",
         "/clips/1/name", "the clip 'a' is declared twice"},
        {"unknown key", R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "wrap": "loop"}]})",
         "/clips/0/wrap", ""},
        {"target",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "curves": [{"target": "Body.Roller.rollSpeed", "keys": []}]}]})",
         "/clips/0/curves/0/target",
         "'Body.Roller.rollSpeed' is not a track target (<childPath>#<Type>.<property>)"},
        {"target twice",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "curves": [{"target": "#Roller.kicks", "keys": []}, {"target": "#Roller.kicks", "keys": []}]}]})",
         "/clips/0/curves/1/target", "the clip animates '#Roller.kicks' twice"},
        {"key shape",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "curves": [{"target": "#Roller.kicks", "keys": [[0, 1, 2]]}]}]})",
         "/clips/0/curves/0/keys/0", ""},
        {"key past the end",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "curves": [{"target": "#Roller.kicks", "keys": [[1.5, 1]]}]}]})",
         "/clips/0/curves/0/keys/0/0", "the time 1.5 lies outside the clip (0 to 1)"},
        {"keys out of order",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "curves": [{"target": "#Roller.kicks", "keys": [[0.5, 1], [0.5, 2]]}]}]})",
         "/clips/0/curves/0/keys/1/0", "key times must increase (0.5 after 0.5)"},
        {"value out of range",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "curves": [{"target": "#Roller.kicks", "keys": [[0, 1e39]]}]}]})",
         "/clips/0/curves/0/keys/0/1", "the number 1E+39 is out of range"},
        {"two arguments",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "events": [{"time": 0, "function": "Say", "string": "x", "int": 1}]}]})",
         "/clips/0/events/0", "an event has one argument (\"string\", \"float\" or \"int\") or none"},
        {"event past the end",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "events": [{"time": 2, "function": "Say"}]}]})",
         "/clips/0/events/0/time", "the time 2 lies outside the clip (0 to 1)"},
        {"sheet missing",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "frames": {"target": "#Roller.sprite", "sheet": {"asset": "sprites/none.json"}, "keys": []}}]})",
         "/clips/0/frames/sheet", "no file 'sprites/none.json' in the content folder"},
        {"sprite missing",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "frames": {"target": "#Roller.sprite", "sheet": {"asset": "sprites/hero.testsheet.json"}, "keys": [[0, "run_9"]]}}]})",
         "/clips/0/frames/keys/0/1", "'sprites/hero.testsheet.json' has no sub-asset 'run_9'"},
        {"sheet by sub-asset",
         R"({"format": "clips/1", "clips": [{"name": "a", "length": 1, "frames": {"target": "#Roller.sprite", "sheet": {"asset": "sprites/hero.testsheet.json", "name": "atk_0"}, "keys": []}}]})",
         "/clips/0/frames/sheet", ""},
    };
    // This is the same count as in the controller test: a clip refused halfway, with curves or
    // frames already read, may not leave objects behind.
    const size_t before = ObjectTable::get_liveCount();
    for (const BadFile& c : cases) {
        ExpectRejected(c, ErrorOf(c.text, "clips/bad.clips.json", &ClipLibraryReader::Read),
                       "clips/bad.clips.json");
    }
    // The sheet that the sprite cases load stays in the database after the clip is refused, so it
    // has to go before the counts are compared.
    AssetDatabase::Reset();
    EXPECT_EQ(ObjectTable::get_liveCount(), before);
}

TEST_F(AnimationContentTest, OverrideRejectionsNameTheirPlace) {
    // A missing base has no element of its own, so the error carries the empty pointer of the
    // whole document. The last two cases show that a slot has to exist in the base and that its
    // replacement has to be a clip, not the library that contains it.
    const BadFile cases[] = {
        {"no base", R"({"format": "override/1", "clips": {}})", "", ""},
        {"base of the wrong kind", R"({"format": "override/1", "base": {"asset": "clips/hero.clips.json"}})",
         "/base", "'clips/hero.clips.json' is a AnimationClipLibrary, not a RuntimeAnimatorController"},
        {"unknown slot",
         R"({"format": "override/1", "base": {"asset": "animators/character.controller.json"}, "clips": {"dash": {"asset": "clips/hero.clips.json", "name": "hero_primary"}}})",
         "/clips/dash", "the base 'character' has no clip slot 'dash'"},
        {"a library for a clip",
         R"({"format": "override/1", "base": {"asset": "animators/character.controller.json"}, "clips": {"hit": {"asset": "clips/hero.clips.json"}}})",
         "/clips/hit", "'clips/hero.clips.json' is a AnimationClipLibrary, not a AnimationClip"},
    };
    for (const BadFile& c : cases) {
        ExpectRejected(c, ErrorOf(c.text, "animators/bad.override.json", &ControllerReader::ReadOverride),
                       "animators/bad.override.json");
    }
    // The counterpart to the refused cases: null is accepted as the value of an existing slot, and
    // ErrorOf returns an empty text because the file reads.
    const std::string text =
        R"({"format": "override/1", "base": {"asset": "animators/character.controller.json"}, "clips": {"hit": null}})";
    EXPECT_EQ(ErrorOf(text, "animators/plain.override.json", &ControllerReader::ReadOverride), "");
}

}  // namespace
}  // namespace engine
