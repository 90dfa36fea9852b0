// The input queries: axis and on-screen button edges, key and control resolution, slots and devices.
#include "game/input/GameInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSettings.h"
#include "engine/input/KeyCode.h"
#include "game/data/JsonObject.h"
#include "platform/inputkit/InputManager.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::InputEvent;
using engine::KeyCode;

// Runs scripted input frames through the test world and checks what the static GameInput queries
// answer. A test passes engine events to Frame, which closes the last input frame, queues the
// events and runs one world frame; the queries after it read that frame. The binding table,
// selected slot and remembered axis values are static members of GameInput, so SetUp installs a
// new table and slot before each test. Some answers depend on earlier queries as well as on
// events, because an axis edge is measured from the last value a query read.
constexpr int32_t kPad = 1;

// Scripted frames over the test world; the input frame ends after the test's queries, as the game root
// ends it at the start of the next frame.
class GameInputTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::InputSettings settings;
        // AnyDeviceButtonDown reads this engine button, so its test can get a true answer from
        // Escape alone.
        settings.buttons.push_back({"Pause", {KeyCode::Escape}});
        engine::InputAxisSetting stick;
        stick.name = "Horizontal";
        // Joystick 0 still receives the events sent for pad 1, which is why "Horizontal" follows
        // Stick() in the tests below.
        stick.joystick = 0;
        stick.axis = 0;
        settings.axes.push_back(stick);
        engine::Input::Configure(settings);
        // An empty settings object yields the default table. Tests rely on its content, such as D
        // for Right on Keyboard1 and the pad's button 2 for Join.
        GameInput::bindings = GameInput::BuildBindingTable(JsonObject());
        GameInput::SelectSlot(DeviceSlot::Keyboard1);
    }

    // With no events this still runs a full frame, in which a button pressed earlier and not
    // released is held but no longer newly down.
    void Frame(const std::vector<InputEvent>& events = {}) {
        GameInput::EndFrame();
        for (const InputEvent& event : events) {
            world().get_input().AddNext(event);
        }
        world().RunFrame(0.02, 1);
    }

    void AttachPad(int32_t id, const std::string& name) { Frame({InputEvent::JoystickAttach(id, name)}); }
    static InputEvent Stick(float value) { return InputEvent::JoystickAxis(kPad, 0, value); }
    // Needs a table in place, and at() throws for a slot the table lacks. The reference points
    // into the table, so edits through it change what the queries see, and it dangles once
    // bindings is replaced or reset.
    static SlotBindings& Slot(DeviceSlot slot) { return GameInput::bindings->at(slot); }
};

TEST_F(GameInputTest, AxisHalvesPressAndReleaseWhenTheyCrossTheirThresholdBetweenFrames) {
    struct Case {
        AxisDirection direction;
        std::vector<float> values;
        std::string downs;  // one letter per frame: d = down, u = up, h = held only, - = nothing
    };
    const std::vector<Case> cases = {
        {AxisDirection::Positive, {0.5f, 0.7f, 0.8f, 0.3f}, "-dhu"},
        {AxisDirection::Positive, {0.6f, 0.6f, 0.61f, 0.6f}, "--du"},
        {AxisDirection::Negative, {0.0f, -0.9f, -0.9f, 0.0f}, "-dhu"},
        {AxisDirection::Negative, {0.9f, -0.9f, 0.9f}, "-du"},
    };
    AttachPad(kPad, "Pad");
    for (const Case& c : cases) {
        // The default key has to go first, because a key binding hides an axis binding of the same
        // action.
        Slot(DeviceSlot::Keyboard1).keys.erase(InputAction::Right);
        Slot(DeviceSlot::Keyboard1)
            .axes.insert_or_assign(InputAction::Right, AxisBinding(c.direction, "Horizontal", 0.6f));
        // Brings the axis to rest between cases. The query below is made only for its side effect
        // of recording that 0, so the first value of a case is compared with rest and not with the
        // end of the case before.
        Frame({Stick(0.0f)});
        GameInput::GetButtonDown(InputAction::Right);
        std::string seen;
        for (const float value : c.values) {
            Frame({Stick(value)});
            const bool down = GameInput::GetButtonDown(InputAction::Right);
            const bool up = GameInput::GetButtonUp(InputAction::Right);
            const bool held = GameInput::GetButton(InputAction::Right);
            // A question mark stands for a contradiction, down without held or up while still
            // held. No expected string contains one, so either mismatch fails the comparison.
            seen += down ? (held ? 'd' : '?') : up ? (held ? '?' : 'u') : held ? 'h' : '-';
        }
        EXPECT_EQ(seen, c.downs) << engine::EnumName(c.direction) << " from " << c.values.front();
    }
}

// The axis goes 0.9, 0.0, 0.9, but Keyboard1 asks only in the first and third frames. It compares
// 0.9 with 0.9 and finds no new press. Keyboard2 asks for the first time in the third frame and
// does see one, because its history is separate.
TEST_F(GameInputTest, AnAxisNoQueryReadKeepsItsOlderValueAndEachSlotRemembersItsOwn) {
    AttachPad(kPad, "Pad");
    for (const DeviceSlot slot : {DeviceSlot::Keyboard1, DeviceSlot::Keyboard2}) {
        Slot(slot).keys.erase(InputAction::Right);
        Slot(slot).axes.insert_or_assign(InputAction::Right,
                                         AxisBinding(AxisDirection::Positive, "Horizontal", 0.6f));
    }
    Frame({Stick(0.9f)});
    EXPECT_TRUE(GameInput::GetButtonDown(InputAction::Right));  // Keyboard1 saw 0.9
    Frame({Stick(0.0f)});                                       // nobody asks
    Frame({Stick(0.9f)});
    EXPECT_FALSE(GameInput::GetButtonDown(InputAction::Right));
    GameInput::SelectSlot(DeviceSlot::Keyboard2);
    EXPECT_TRUE(GameInput::GetButtonDown(InputAction::Right));
    // Remembered values are keyed by the axis name followed by the slot name, so two slots reading
    // one axis do not overwrite each other.
    EXPECT_EQ(GameInput::previousAxisValues.at("HorizontalKeyboard1"), 0.9f);
    EXPECT_EQ(GameInput::currentAxisValues.at("HorizontalKeyboard2"), 0.9f);
}

// Asking does not use up an edge: two GetButtonDown calls in one frame both answer true. The edge
// ends with the next frame, while GetButton stays true until the button is switched off.
TEST_F(GameInputTest, OnScreenButtonEdgesAreSeenByTheQueriesThatAskFrameToFrame) {
    GameInput::SetVirtualButton(InputAction::Switch, true);
    Frame();
    EXPECT_TRUE(GameInput::GetButtonDown(InputAction::Switch));
    EXPECT_TRUE(GameInput::GetButtonDown(InputAction::Switch));
    EXPECT_TRUE(GameInput::GetButton(InputAction::Switch));
    Frame();
    EXPECT_FALSE(GameInput::GetButtonDown(InputAction::Switch));
    EXPECT_TRUE(GameInput::GetButton(InputAction::Switch));
    GameInput::SetVirtualButton(InputAction::Switch, false);
    Frame();
    EXPECT_TRUE(GameInput::GetButtonUp(InputAction::Switch));
    EXPECT_FALSE(GameInput::GetButton(InputAction::Switch));
    Frame();
    EXPECT_FALSE(GameInput::GetButtonUp(InputAction::Switch));

    // A press that starts and ends between two frames is not seen.
    GameInput::SetVirtualButton(InputAction::Jump, true);
    // This overwrites the press before a query could read it, so the next frame finds the button
    // off, as it was before, and reports neither edge.
    GameInput::SetVirtualButton(InputAction::Jump, false);
    Frame();
    EXPECT_FALSE(GameInput::GetButtonDown(InputAction::Jump));
    EXPECT_FALSE(GameInput::GetButtonUp(InputAction::Jump));
}

// A key name such as "Space" or "JoystickButton0" ignores the slot, while a control name such as
// "Action1" is read from the slot's own pad. A misspelt name matches nothing, even with J and a
// pad button down, and neither does an empty one.
TEST_F(GameInputTest, KeyNamesReadTheKeyboardAndControlNamesTheSlotsDevice) {
    struct Case {
        const char* name;
        DeviceSlot slot;
        std::vector<InputEvent> press;
        bool down;
    };
    const std::vector<Case> cases = {
        {"Space", DeviceSlot::Keyboard1, {InputEvent::Key(KeyCode::Space, true)}, true},
        {"Space", DeviceSlot::Gamepad2, {InputEvent::Key(KeyCode::Space, true)}, true},
        {"Action1", DeviceSlot::Gamepad1, {InputEvent::JoystickButton(kPad, 0, true)}, true},
        {"Action1", DeviceSlot::Gamepad2, {InputEvent::JoystickButton(kPad, 0, true)}, false},
        {"Action1", DeviceSlot::Keyboard1, {InputEvent::JoystickButton(kPad, 0, true)}, false},
        {"Action1",
         DeviceSlot::None,
         {InputEvent::JoystickButton(kPad, 0, true)},
         true},  // current: Gamepad1
        {"JoystickButton0", DeviceSlot::Keyboard2, {InputEvent::JoystickButton(kPad, 0, true)}, true},
        {"Jumpp",
         DeviceSlot::Gamepad1,
         {InputEvent::Key(KeyCode::J, true), InputEvent::JoystickButton(kPad, 0, true)},
         false},
        {"", DeviceSlot::Keyboard1, {InputEvent::Key(KeyCode::Space, true)}, false},
    };
    AttachPad(kPad, "Pad");
    // The case with DeviceSlot::None falls back to the selected slot, so it passes only while
    // Gamepad1 is selected.
    GameInput::SelectSlot(DeviceSlot::Gamepad1);
    for (const Case& c : cases) {
        Frame(c.press);
        EXPECT_EQ(GameInput::GetKeyOrControlDown(c.name, c.slot), c.down)
            << c.name << " on " << engine::EnumName(c.slot);
        const DeviceSlot selected = GameInput::currentSlot;
        // The held and released queries below are called without a slot and use the selected one,
        // so the case's slot is selected for them and put back at the end of the loop.
        GameInput::SelectSlot(c.slot == DeviceSlot::None ? selected : c.slot);
        EXPECT_EQ(GameInput::GetKeyOrControl(c.name), c.down) << c.name;
        std::vector<InputEvent> release;
        for (InputEvent event : c.press) {
            // Works on a copy of the press event, turning it into the matching release. Releasing
            // everything also lets the next case press the same button and get a new edge.
            event.down = false;
            release.push_back(event);
        }
        Frame(release);
        EXPECT_EQ(GameInput::GetKeyOrControlUp(c.name), c.down) << c.name;
        GameInput::SelectSlot(selected);
    }
}

// Before a pad is attached, controls read false or 0 on each slot tried. The first pad attached
// then serves Gamepad1, and Gamepad2 still reads 0.
TEST_F(GameInputTest, ControlsOfAbsentDevicesReadNothing) {
    Frame({InputEvent::Key(KeyCode::Space, true)});
    for (const DeviceSlot slot : {DeviceSlot::Gamepad1, DeviceSlot::Gamepad3, DeviceSlot::Keyboard1}) {
        EXPECT_FALSE(GameInput::GetKeyOrControlDown("Action1", slot));
        EXPECT_EQ(GameInput::GetAxisRaw("LeftStickX", slot), 0.0f);
    }
    AttachPad(kPad, "Pad");
    Frame({InputEvent::JoystickAxis(kPad, 0, 1.0f)});
    EXPECT_EQ(GameInput::GetAxisRaw("LeftStickX", DeviceSlot::Gamepad1), 1.0f);
    EXPECT_EQ(GameInput::GetAxisRaw("LeftStickX", DeviceSlot::Gamepad2), 0.0f);
    EXPECT_EQ(GameInput::GetAxisRaw("Horizontal", DeviceSlot::Gamepad3), 1.0f);  // engine axes: any slot
    // The value must exceed the dead zone: 1.0 against a dead zone of 1.0 gives 0.
    EXPECT_EQ(GameInput::GetAxisBeyondDeadzone("Horizontal", DeviceSlot::None, 1.0f), 0.0f);
    EXPECT_EQ(GameInput::GetAxisRaw("", DeviceSlot::Gamepad1), 0.0f);
}

// The stick at 1.0 is far beyond the 0.1 threshold, yet Right stays up because its default key D
// is still bound. The axis is not a fallback for an idle key.
TEST_F(GameInputTest, AKeyBindingWinsOverAnAxisBindingOfTheSameAction) {
    AttachPad(kPad, "Pad");
    Slot(DeviceSlot::Keyboard1)
        .axes.insert_or_assign(InputAction::Right, AxisBinding(AxisDirection::Positive, "Horizontal", 0.1f));
    Frame({Stick(1.0f)});
    EXPECT_FALSE(GameInput::GetButtonDown(InputAction::Right));
    EXPECT_FALSE(GameInput::GetButton(InputAction::Right));
    Frame({InputEvent::Key(KeyCode::D, true)});
    EXPECT_TRUE(GameInput::GetButtonDown(InputAction::Right));
    Frame({InputEvent::Key(KeyCode::D, false)});
    EXPECT_TRUE(GameInput::GetButtonUp(InputAction::Right));
}

TEST_F(GameInputTest, SlotsWithoutBindingsAnswerNothing) {
    GameInput::SetVirtualButton(InputAction::Jump, true);
    GameInput::bindings.reset();
    Frame({InputEvent::Key(KeyCode::Space, true)});
    EXPECT_TRUE(GameInput::GetButtonDown(InputAction::Jump));  // on-screen buttons need no table
    EXPECT_FALSE(GameInput::GetButtonDown(InputAction::Primary));
    // A table with no slots is a different state from no table at all, and the queries must answer
    // false here too instead of failing on the lookup.
    GameInput::bindings = BindingTable{};
    EXPECT_FALSE(GameInput::GetButton(InputAction::Right));
    EXPECT_FALSE(GameInput::GetButtonUp(InputAction::Right));
    EXPECT_FALSE(GameInput::AnySlotButtonDown(InputAction::Primary));
}

// The search has to change the selected slot or look past it, so the test checks the selection
// after a miss, after a hit, and when it was None.
TEST_F(GameInputTest, AnySlotButtonDownTriesEverySlotAndRestoresTheSelectedOne) {
    AttachPad(kPad, "Pad");
    GameInput::SelectSlot(DeviceSlot::Keyboard2);
    Frame();
    EXPECT_FALSE(GameInput::AnySlotButtonDown(InputAction::Join));
    EXPECT_EQ(GameInput::currentSlot, DeviceSlot::Keyboard2);
    Frame({InputEvent::JoystickButton(kPad, 2, true)});  // Action3: Join on controllers
    EXPECT_TRUE(GameInput::AnySlotButtonDown(InputAction::Join));
    EXPECT_EQ(GameInput::currentSlot, DeviceSlot::Keyboard2);
    // Pad button 2 is still held here but its press was in the frame before, so the true answer
    // below comes from Return.
    Frame({InputEvent::Key(KeyCode::Return, true)});
    GameInput::SelectSlot(DeviceSlot::None);
    EXPECT_TRUE(GameInput::AnySlotButtonDown(InputAction::Join));
    EXPECT_EQ(GameInput::currentSlot, DeviceSlot::None);
}

// Indexes start at 0 while pad ids start at 1, so index 0 is pad 1. The third name fits both
// families, in lower case, and must come out as FamilyA. Index 4, one past the last pad, and -1
// give NoDevice.
TEST_F(GameInputTest, DeviceKindsFollowTheDeviceNames) {
    EXPECT_EQ(GameInput::GetDeviceKind(0), DeviceKind::NoDevice);
    AttachPad(1, "Xbox One Controller");
    AttachPad(2, "PS4 Controller");
    AttachPad(3, "xbox-style ps pad");
    AttachPad(4, "Generic USB Gamepad");
    const std::vector<DeviceKind> expected = {DeviceKind::FamilyA, DeviceKind::FamilyB, DeviceKind::FamilyA,
                                              DeviceKind::Generic, DeviceKind::NoDevice};
    for (int32_t i = 0; i < static_cast<int32_t>(expected.size()); ++i) {
        EXPECT_EQ(GameInput::GetDeviceKind(i), expected[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(GameInput::GetDeviceKind(-1), DeviceKind::NoDevice);
}

TEST_F(GameInputTest, AnyDeviceButtonDownTakesAMenuButtonOrTheEnginePauseButton) {
    AttachPad(kPad, "Pad");
    EXPECT_FALSE(GameInput::AnyDeviceButtonDown());
    Frame({InputEvent::JoystickButton(kPad, 7, true)});
    EXPECT_TRUE(GameInput::AnyDeviceButtonDown());
    // Button 7 is not released, so this frame shows that a held button does not count as a new
    // press.
    Frame();
    EXPECT_FALSE(GameInput::AnyDeviceButtonDown());
    Frame({InputEvent::Key(KeyCode::Escape, true)});
    EXPECT_TRUE(GameInput::AnyDeviceButtonDown());
}

// The callback's result steers the walk: false moves on to the next name, true ends it and becomes
// the return value. With every name refused, the result is false.
TEST_F(GameInputTest, AssignableControlsAreOfferedInOrderUntilOneIsTaken) {
    std::vector<std::string> offered;
    const auto refuse = [&offered](const std::string& name) {
        offered.push_back(name);
        return false;
    };
    EXPECT_FALSE(GameInput::TryStickAxes(refuse));
    EXPECT_EQ(offered, (std::vector<std::string>{"LeftStickX", "LeftStickY", "RightStickX", "RightStickY"}));
    offered.clear();
    EXPECT_FALSE(GameInput::TryGamepadButtons(refuse));
    EXPECT_EQ(offered,
              (std::vector<std::string>{"DPadUp", "DPadDown", "DPadLeft", "DPadRight", "Action1", "Action2",
                                        "Action3", "Action4", "LeftBumper", "LeftTrigger", "LeftStickButton",
                                        "RightBumper", "RightTrigger", "RightStickButton"}));
    offered.clear();
    // Taking "Action2" stops the walk at the sixth name, after the four pad directions and
    // "Action1".
    EXPECT_TRUE(GameInput::TryGamepadButtons([&offered](const std::string& name) {
        offered.push_back(name);
        return name == "Action2";
    }));
    EXPECT_EQ(offered.back(), "Action2");
    EXPECT_EQ(offered.size(), 6u);
}

}  // namespace
}  // namespace game
