// The project file: every setting reaching its engine owner, and the rejections with their pointers.
#include "engine/scene/ProjectFile.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/object/ProjectSettings.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "engine/system/Application.h"
#include "engine/system/Screen.h"
#include "tests/engine/scene/SceneKit.h"

namespace engine {
namespace {

// Follows a project file from JSON text to the running engine. ContentDocument parses the text,
// ProjectFile::Parse or Read turns it into a checked value, and Apply hands that value to static
// owners such as ProjectSettings, Time, Screen and Input, whose getters the tests then read.
// Because those owners are global, an Apply stays in force until something resets or replaces it.
// Bad documents must already fail while being parsed, with a ContentError that names the file and
// a JSON pointer to the faulty value.
class ProjectFileTest : public FixtureContentTest {};

// Reads the project under CONTENT_DIR and not the fixture folder, so the literals below mirror
// that project's own settings. Changing a tag, layer, resolution or fixed step there means
// changing it here too.
TEST_F(ProjectFileTest, TheShippedProjectReachesEveryEngineSetting) {
    const std::string root = CONTENT_DIR;
    const ProjectFile project = ProjectFile::Read(root);
    // Reading alone changes no engine setting that is tested here. Apply gets the same root again
    // because it also becomes the asset database's content root, which is checked near the end.
    project.Apply(root);
    EXPECT_EQ(Application::get_productName(), project.product);
    EXPECT_EQ(Time::get_fixedDeltaTime(), 0.02f);
    EXPECT_EQ(project.scenes.front(), "main");
    EXPECT_TRUE(ProjectSettings::IsTagDeclared("Enemy"));
    // Layer 25 lies in the range 6 to 31 that a project may name, while layer 0 lies below it, so
    // "Default" has to resolve without the project naming it.
    EXPECT_EQ(ProjectSettings::NameToLayer("Offscreen"), 25);
    EXPECT_EQ(ProjectSettings::NameToLayer("Default"), 0);
    EXPECT_TRUE(ProjectSettings::GetIgnoreLayerCollision(12, 11));  // PlayerBody, EnemyWall
    // A layer can also be set to ignore itself, so the pair table must handle both names being
    // equal.
    EXPECT_TRUE(ProjectSettings::GetIgnoreLayerCollision(17, 17));
    // The counter-check: 12 is ignored against 11 but not against 13, which would fail if a pair
    // switched off a whole layer.
    EXPECT_FALSE(ProjectSettings::GetIgnoreLayerCollision(12, 13));
    // Comparing whole vectors checks the order as well as the names, and order is the meaning of
    // this setting.
    EXPECT_EQ(ProjectSettings::get_executionOrder(), (std::vector<std::string>{"TickScheduler", "GameRoot"}));
    EXPECT_EQ(project.sortingLayers.size(), 5u);
    // ASSERT and not EXPECT, because indexing element 0 of an empty vector is undefined; the test
    // has to stop here if the count is wrong.
    ASSERT_EQ(project.input.buttons.size(), 1u);
    EXPECT_EQ(project.input.buttons[0].name, "Pause");
    EXPECT_EQ(project.input.buttons[0].keys,
              (std::vector<KeyCode>{KeyCode::Escape, KeyCode::P, KeyCode::JoystickButton7}));
    EXPECT_EQ(Screen::get_width(), 1280);
    EXPECT_EQ(Screen::get_height(), 720);
    // Guards the call to back() below, which is undefined on an empty list.
    ASSERT_EQ(Screen::get_resolutions().size(), 3u);
    EXPECT_EQ(Screen::get_resolutions().back().width, 1920);
    EXPECT_TRUE(ProjectSettings::get_queriesHitTriggers());
    EXPECT_EQ(AssetDatabase::get_contentRoot(), root);
    EXPECT_EQ(ProjectFile::get_current().product, project.product);
}

// Leaves out tags, layers, screen, input and banks, and gives only one of the physics switches, so
// each check shows either a value from the text or what stands in for a missing part.
TEST_F(ProjectFileTest, OptionalPartsTakeTheirDefaults) {
    const ContentDocument document = ContentDocument::Parse(
        R"({"format": "project/1", "product": "Tiny", "scenes": ["level"],
            "physics": {"queriesHitTriggers": false}, "fixedTimestep": 0.01})",
        "project.json");
    // The root is needed even for text held in memory, since Parse looks for the listed scenes on
    // disk: "level" must exist as scenes/level.scene.json below it.
    const ProjectFile project = ProjectFile::Parse(document, get_root());
    project.Apply(get_root());
    EXPECT_FALSE(ProjectSettings::get_queriesHitTriggers());
    // A physics section that sets one switch leaves the other at its default of true.
    EXPECT_TRUE(ProjectSettings::get_queriesStartInColliders());
    EXPECT_EQ(Time::get_fixedDeltaTime(), 0.01f);
    EXPECT_EQ(ProjectSettings::NameToLayer("Ground"), -1);  // the previous project's layers are gone
    EXPECT_FALSE(ProjectSettings::IsTagDeclared("Enemy"));
    EXPECT_EQ(Screen::get_width(), 1280);
    EXPECT_TRUE(project.banks.empty());
}

// Checks the input section twice: first as parsed values, then through Input after Apply, with key
// events fed in by hand.
TEST_F(ProjectFileTest, TheInputSectionReachesEngineInput) {
    const ContentDocument document = ContentDocument::Parse(
        R"({"format": "project/1", "product": "Tiny", "scenes": ["level"], "input": {
            "buttons": {"Fire": ["Space", "JoystickButton0"]},
            "axes": {"Horizontal": {"positive": ["D", "RightArrow"], "negative": ["A"]},
                     "Vertical": {"joystick": 2, "axis": 1, "deadZone": 0.25, "invert": true}}}})",
        "project.json");
    const ProjectFile project = ProjectFile::Parse(document, get_root());
    ASSERT_EQ(project.input.axes.size(), 2u);
    // Axes keep a place in a list and carry their name as a field, so the second entry of the JSON
    // object is found at index 1.
    const InputAxisSetting& vertical = project.input.axes[1];
    EXPECT_EQ(vertical.name, "Vertical");
    EXPECT_EQ(vertical.joystick, 2);
    EXPECT_EQ(vertical.axis, 1);
    EXPECT_EQ(vertical.deadZone, 0.25f);
    EXPECT_TRUE(vertical.invert);
    project.Apply(get_root());
    // RightArrow is the second of the positive keys, so a reading of 1 shows that keys after the
    // first one drive the axis too.
    Input::ApplyEvent(InputEvent::Key(KeyCode::RightArrow, true));
    Input::ApplyEvent(InputEvent::Key(KeyCode::Space, true));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_TRUE(Input::GetButton("Fire"));
    // Input holds its key state statically; without the reset, RightArrow and Space would still
    // count as held in whatever runs next in this process.
    Input::Reset();
}

// At this size a duplicate check that compares each tag with all earlier ones would make about 20
// billion comparisons, so the test is also a guard on how the cost grows with the list.
TEST_F(ProjectFileTest, AProjectOfTwoHundredThousandTagsLoadsAndARepeatedOneIsRefused) {
    constexpr int32_t kTags = 200000;
    std::string tags;
    for (int32_t i = 0; i < kTags; ++i) {
        // The first entry has no comma before it, which gives "T0", "T1" and so on up to "T199999"
        // as a valid JSON list body.
        tags += (i == 0 ? "\"T" : ", \"T") + std::to_string(i) + "\"";
    }
    // Wraps a tag list in an otherwise minimal project, so the accepted and the refused document
    // differ only in their last tag.
    const auto project = [&](const std::string& list) {
        return R"({"format": "project/1", "product": "Tagged", "scenes": ["level"], "tags": [)" + list + "]}";
    };
    ProjectFile::Parse(ContentDocument::Parse(project(tags), "project.json"), get_root()).Apply(get_root());
    EXPECT_TRUE(ProjectSettings::IsTagDeclared("T0"));
    EXPECT_TRUE(ProjectSettings::IsTagDeclared("T199999"));
    EXPECT_FALSE(ProjectSettings::IsTagDeclared("T200000"));
    // The getter returns two tags that the file does not list, so the total is 200002 and not
    // 200000.
    EXPECT_EQ(ProjectSettings::get_tags().size(), static_cast<size_t>(kTags) + 2);

    try {
        ProjectFile::Parse(ContentDocument::Parse(project(tags + ", \"T4321\""), "project.json"), get_root());
        ADD_FAILURE() << "a repeated tag was accepted";
    } catch (const ContentError& error) {
        // Indices start at 0, so the tag appended after 200000 others sits at /tags/200000. The
        // pointer names the repeat and not the earlier "T4321" at /tags/4321.
        EXPECT_EQ(error.get_pointer(), "/tags/" + std::to_string(kTags));
    }
}

TEST_F(ProjectFileTest, RejectionsNameTheirPointer) {
    // The required keys without the outer braces, so that a case can append its own keys before
    // closing the object.
    const std::string base = R"("format": "project/1", "product": "P", "scenes": ["level"])";
    const struct {
        const char* name;
        // Owned strings, because many cases are put together from the base at run time; the other
        // columns point at literals.
        std::string text;
        const char* pointer;
        // Only a part of the expected message, so wording around it may change without breaking
        // the case.
        const char* detail;
    } cases[] = {
        {"unknown key", "{" + base + R"(, "sounds": []})", "/sounds", "unknown key 'sounds'"},
        {"no product", R"({"format": "project/1", "scenes": ["level"]})", "", "missing key 'product'"},
        {"product with a slash", R"({"format": "project/1", "product": "a/b", "scenes": ["level"]})",
         "/product", "no slashes"},
        {"no scenes", R"({"format": "project/1", "product": "P", "scenes": []})", "/scenes", "no scene"},
        {"missing scene file", R"({"format": "project/1", "product": "P", "scenes": ["level", "moon"]})",
         "/scenes/1", "no scene file 'scenes/moon.scene.json'"},
        {"scene listed twice", R"({"format": "project/1", "product": "P", "scenes": ["level", "level"]})",
         "/scenes/1", "listed twice"},
        {"scene name with a path", R"({"format": "project/1", "product": "P", "scenes": ["../level"]})",
         "/scenes/0", "not a scene file stem"},
        {"built-in tag", "{" + base + R"(, "tags": ["Player", "MainCamera"]})", "/tags/1", "built-in tag"},
        {"empty tag", "{" + base + R"(, "tags": [""]})", "/tags/0", "empty string"},
        {"reserved layer", "{" + base + R"(, "layers": {"3": "Water"}})", "/layers/3", "(6 to 31)"},
        {"padded layer number", "{" + base + R"(, "layers": {"08": "Ground"}})", "/layers/08", "(6 to 31)"},
        {"layer named like a built-in", "{" + base + R"(, "layers": {"8": "UI"}})", "/layers/8",
         "another layer is named 'UI'"},
        {"unknown layer in a pair",
         "{" + base + R"(, "layers": {"8": "Ground"}, "ignoreCollisions": [["Ground", "Lava"]]})",
         "/ignoreCollisions/0/1", "no layer is named 'Lava'"},
        {"pair of three", "{" + base + R"(, "ignoreCollisions": [["Default", "UI", "UI"]]})",
         "/ignoreCollisions/0", "pair of layer names"},
        {"fixed step too long", "{" + base + R"(, "fixedTimestep": 5})", "/fixedTimestep", "fixed step"},
        {"fixed step as text", "{" + base + R"(, "fixedTimestep": "0.02"})", "/fixedTimestep",
         "expected a number"},
        {"bad resolution", "{" + base + R"(, "screen": {"resolutions": [[640, 0]]}})",
         "/screen/resolutions/0/1", "from 1 to 65535"},
        {"unknown screen key", "{" + base + R"(, "screen": {"depth": 32}})", "/screen/depth", "unknown key"},
        {"button key list", "{" + base + R"(, "input": {"buttons": {"Pause": "Escape"}}})",
         "/input/buttons/Pause", "an array"},
        {"unknown button key", "{" + base + R"(, "input": {"buttons": {"Pause": ["Escape", "Esc"]}}})",
         "/input/buttons/Pause/1", "'Esc' is not a key code name"},
        {"axis without keys", "{" + base + R"(, "input": {"axes": {"Horizontal": {}}}})",
         "/input/axes/Horizontal", "positive or negative keys"},
        {"axis key", "{" + base + R"(, "input": {"axes": {"H": {"positive": ["D"], "negative": ["Left"]}}}})",
         "/input/axes/H/negative/0", "'Left' is not a key code name"},
        {"joystick beyond eight", "{" + base + R"(, "input": {"axes": {"H": {"joystick": 9, "axis": 0}}}})",
         "/input/axes/H/joystick", "from 0 to 8"},
        {"joystick axis missing", "{" + base + R"(, "input": {"axes": {"H": {"joystick": 1}}}})",
         "/input/axes/H", "missing key 'axis'"},
        {"joystick axis with keys",
         "{" + base + R"(, "input": {"axes": {"H": {"joystick": 0, "axis": 0, "positive": ["D"]}}}})",
         "/input/axes/H/positive", "unknown key"},
        {"dead zone of one",
         "{" + base + R"(, "input": {"axes": {"H": {"joystick": 0, "axis": 0, "deadZone": 1}}}})",
         "/input/axes/H/deadZone", "dead zone"},
        {"missing bank", "{" + base + R"(, "banks": [{"asset": "audio/banks/none.bank.json"}]})",
         "/banks/0/asset", "no file 'audio/banks/none.bank.json'"},
        {"bank outside the content folder", "{" + base + R"(, "banks": [{"asset": "../x.bank.json"}]})",
         "/banks/0/asset", "not a relative path"},
        {"physics switch as a number", "{" + base + R"(, "physics": {"queriesHitTriggers": 1}})",
         "/physics/queriesHitTriggers", "expected a boolean"},
        {"wrong format", R"({"format": "scene/1", "product": "P", "scenes": ["level"]})", "/format",
         "expected a project file"},
    };
    // A missing key is reported at the object that should hold it: no "product" gives the empty
    // pointer, which is the document root, and an axis without "axis" gives /input/axes/H. Keys
    // appear in pointers exactly as written, so layer "08" is reported as /layers/08.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Both parses are inside the try, so a case passes whichever of them refuses the text.
            // Nothing is applied, so no case changes the settings for the next.
            ProjectFile::Parse(ContentDocument::Parse(c.text, "project.json"), get_root());
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& error) {
            // The file in the error is the label given to ContentDocument::Parse; no file of that
            // name is opened for these texts.
            EXPECT_EQ(error.get_file(), "project.json");
            EXPECT_EQ(error.get_pointer(), c.pointer) << error.what();
            EXPECT_NE(error.get_detail().find(c.detail), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace engine
