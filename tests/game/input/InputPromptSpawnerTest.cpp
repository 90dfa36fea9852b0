// Input prompts: pictures by key, control or axis half, text prompts by name length, direction prompts.
#include "game/input/InputPromptSpawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameObjectPool.h"
#include "game/data/JsonObject.h"
#include "game/input/GameInput.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;

// Checks which prompt object InputPromptSpawner creates for an action on a device slot, given the
// binding table in GameInput. Load builds a scene of inactive templates, hands them to the spawner
// and creates the pool; Spawn then asks for a prompt under "Parent". The tests recognise the
// chosen template by the clone's name and read its label for the text. A binding with a matching
// picture gets that picture, and otherwise its name is shown on a short, medium or long text
// prompt. Load has to come before Spawn, since the spawner, tree and pool are empty until then.
class InputPromptSpawnerTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameInput::bindings = GameInput::BuildBindingTable(*JsonObject::New());
    }

    // The spawner on "Prompts" with its prefabs as inactive templates; `directions` direction prompts.
    Ref<InputPromptSpawner> Load(size_t directions = 4) {
        // The callback fills in the spawner's fields before its Awake runs, which is how Awake can
        // count the direction prompts and log an incomplete set.
        tree = world().LoadScene(
            "main",
            "-Storage Prompts(Parent) -Short(ShortLabel) -Medium(MediumLabel MediumUi) -Long(LongLabel) "
            "-Joystick -Pad -StickUp -Right -Left -Up -Down",
            [this, directions](const testkit::ObjectTree& t) {
                for (const char* label : {"ShortLabel", "MediumLabel", "LongLabel"}) {
                    t.Add<engine::TextMesh>(label);
                }
                // Only the medium template gets an interface text besides its mesh label, so the
                // tests can tell that both kinds are written.
                t["MediumUi"]->AddComponent<engine::RectTransform>();
                t.Add<engine::Text>("MediumUi");
                spawner = t.Add<InputPromptSpawner>("Prompts");
                spawner->shortTextPrefab = t["Short"];
                spawner->mediumTextPrefab = t["Medium"];
                spawner->longTextPrefab = t["Long"];
                // The one key picture is stored under the button without a joystick number; names
                // such as "Joystick3Button4" have to be reduced to it.
                spawner->keyPrefabs = {
                    {static_cast<int32_t>(engine::KeyCode::JoystickButton4), t["Joystick"]}};
                spawner->controlPrefabs = {{19, t["Pad"]}};
                // The leading 0 selects the positive half of the axis and 1 the negative half, as
                // the FindAxisPrompt checks show.
                spawner->axisPrefabs = {{0, "RightStickY", t["StickUp"]}};
                // The position in the array decides the direction, so this order must stay.
                // Load(3) leaves out Down.
                const std::vector<const char*> names = {"Right", "Left", "Up", "Down"};
                for (size_t i = 0; i < directions; ++i) {
                    spawner->directionPrefabs.push_back(t[names[i]]);
                }
            });
        pool = std::make_unique<GameObjectPool>(tree["Storage"], tree["Prompts"]);
        return spawner;
    }

    Ref<GameObject> Spawn(InputAction action, bool useDirection = false,
                          DeviceSlot slot = DeviceSlot::Keyboard1) {
        return spawner->SpawnPrompt(slot, action, useDirection, tree["Parent"]->get_transform());
    }
    // For text prompts only: the picture templates have no TextMesh, so the lookup would give
    // nothing to read from.
    static std::string TextOf(const Ref<GameObject>& prompt) {
        return prompt->GetComponentInChildren<engine::TextMesh>()->get_text();
    }

    testkit::ObjectTree tree;
    Ref<InputPromptSpawner> spawner;
    // Declared last, so it is destroyed first, while the tree and spawner members still exist.
    std::unique_ptr<GameObjectPool> pool;
};

// The names sit on both sides of each limit: 5 units is short, 6 and 10 are medium, 11 is long.
// The escaped name is three characters of four UTF-8 bytes and two UTF-16 units each. That makes 6
// units and a medium prompt, where counting characters (3) would give short and counting bytes
// (12) would give long.
TEST_F(InputPromptSpawnerTest, TextPromptsAreSizedByTheNamesLengthInUtf16Units) {
    Load();
    struct Case {
        std::string name;
        const char* prefab;
    };
    const std::vector<Case> cases = {
        {"Space", "Short(Clone)"},
        {"Return", "Medium(Clone)"},
        {"RightShift", "Medium(Clone)"},
        {"LeftControl", "Long(Clone)"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "Medium(Clone)"},
        {"None", "Short(Clone)"},  // an unbound key shows its name
    };
    int32_t uiTexts = 0;
    for (const Case& c : cases) {
        GameInput::bindings->at(DeviceSlot::Keyboard1).keys.insert_or_assign(InputAction::Jump, c.name);
        const Ref<GameObject> prompt = Spawn(InputAction::Jump);
        EXPECT_EQ(prompt->get_name(), c.prefab) << c.name;
        EXPECT_EQ(prompt->get_transform()->get_parent(), tree["Parent"]->get_transform());
        EXPECT_EQ(TextOf(prompt), c.name);
        if (const Ref<engine::Text> label = prompt->GetComponentInChildren<engine::Text>()) {
            EXPECT_EQ(label->get_text(), c.name);  // the interface text is set as well
            ++uiTexts;
        }
        // Hands the prompt back before the next case. Should the pool give the same copy out
        // again, the text checks show that the old name was replaced.
        pool->Despawn(prompt);
    }
    // Three cases use the medium template, the only one with an interface text. The count proves
    // that the check inside the if really ran.
    EXPECT_EQ(uiTexts, 3);
}

// The direction picture is chosen by the action alone, so a keyboard and a gamepad slot get the
// same kind. Without the flag, or for an action that is no direction, the prompt falls back to the
// binding.
TEST_F(InputPromptSpawnerTest, DirectionPromptsStandForTheFourDirectionsWhenAskedFor) {
    Load();
    EXPECT_EQ(Spawn(InputAction::Up, true)->get_name(), "Up(Clone)");
    EXPECT_EQ(Spawn(InputAction::Down, true, DeviceSlot::Gamepad1)->get_name(), "Down(Clone)");
    EXPECT_EQ(Spawn(InputAction::Up, false)->get_name(), "Short(Clone)");   // "W"
    EXPECT_EQ(Spawn(InputAction::Jump, true)->get_name(), "Short(Clone)");  // "Space": no direction
}

TEST_F(InputPromptSpawnerTest, AnIncompleteDirectionArrayIsLoggedOnceAndIgnored) {
    Load(3);
    const std::vector<std::string> log = TakeLog();
    // Stops the test here on a mismatch, since the next check reads log[0].
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "Error: InputPromptSpawner::Awake: 'Prompts' has 3 direction prompts instead of 4; they "
              "are not used");
    // Down would be the fourth entry, which the array of three lacks. The prompt shows the bound
    // key "S" instead.
    EXPECT_EQ(TextOf(Spawn(InputAction::Down, true)), "S");
}

// The joystick number is ignored but the button number must match in full: "Joystick8Button4"
// finds the picture for button 4, while "Joystick3Button14" and "Mouse4" do not, although they end
// in the same digit.
TEST_F(InputPromptSpawnerTest, PicturePromptsByKeyControlAndAxisHalfElseTheBindingName) {
    Load();
    GameInput::bindings->at(DeviceSlot::Keyboard1)
        .keys.insert_or_assign(InputAction::Jump, "Joystick3Button4");
    EXPECT_EQ(Spawn(InputAction::Jump)->get_name(), "Joystick(Clone)");
    // The Find methods return the template itself, not a copy, so the result is compared with the
    // object in the tree.
    EXPECT_EQ(spawner->FindKeyPrompt("Joystick8Button4"), tree["Joystick"]);
    EXPECT_EQ(spawner->FindKeyPrompt("JoystickButton4"), tree["Joystick"]);
    EXPECT_EQ(spawner->FindKeyPrompt("Joystick3Button14"), nullptr);
    EXPECT_EQ(spawner->FindKeyPrompt("Mouse4"), nullptr);
    EXPECT_EQ(spawner->FindKeyPrompt("Action2"), nullptr);
    EXPECT_EQ(spawner->FindKeyPrompt("Jumpp"), nullptr);

    EXPECT_EQ(Spawn(InputAction::Jump, false, DeviceSlot::Gamepad1)->get_name(), "Pad(Clone)");  // Action1

    // No picture exists for this stick, so the prompt spells out axis and half.
    // "LeftStickY,Positive" is 19 units, hence the long template.
    const Ref<GameObject> axis = Spawn(InputAction::Up, false, DeviceSlot::Gamepad1);
    EXPECT_EQ(axis->get_name(), "Long(Clone)");
    EXPECT_EQ(TextOf(axis), "LeftStickY,Positive");
    GameInput::SetAxisBinding(DeviceSlot::Gamepad1, InputAction::Up, "RightStickY", AxisDirection::Positive);
    EXPECT_EQ(Spawn(InputAction::Up, false, DeviceSlot::Gamepad1)->get_name(), "StickUp(Clone)");
    EXPECT_EQ(spawner->FindAxisPrompt("RightStickY", AxisDirection::Negative), nullptr);
    // Axis names lose their joystick number in the same way, so an entry for joystick 1 also
    // serves joystick 4.
    spawner->axisPrefabs.push_back({1, "Joystick1Axis2", tree["StickUp"]});
    EXPECT_EQ(spawner->FindAxisPrompt("Joystick4Axis2", AxisDirection::Negative), tree["StickUp"]);

    // An emptied axis half shows an empty short text.
    GameInput::SetAxisBinding(DeviceSlot::Gamepad1, InputAction::Special, "RightStickY",
                              AxisDirection::Positive);
    // Binding the same half to Special took it away from Up, which now has an empty name. Length 0
    // still selects the short template.
    const Ref<GameObject> empty = Spawn(InputAction::Up, false, DeviceSlot::Gamepad1);
    EXPECT_EQ(empty->get_name(), "Short(Clone)");
    EXPECT_EQ(TextOf(empty), "");
    EXPECT_EQ(TextOf(Spawn(InputAction::Spare)), "");
}

}  // namespace
}  // namespace game
