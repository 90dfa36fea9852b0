// The input kit over engine joysticks: device order, neutral controls, button, trigger and stick values and
// their edges, the menu button.
#include "platform/inputkit/InputManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "tests/support/EnumGolden.h"
#include "tests/support/TestWorld.h"

namespace inputkit {
namespace {

using engine::InputEvent;
using Lines = std::vector<std::string>;

// Scripts joystick events by frame number into the test world's input source, runs the world frame
// by frame, and reads the outcome through the static InputManager. Events must be added before the
// Frame call that plays their frame, and frames count from 1. The tests cover the device list, the
// mapping of engine buttons and axes to controls, and how pressed states and their edges change
// from one frame to the next.
class InputManagerTest : public testkit::WorldTest {
protected:
    engine::ScriptedInputSource& input() { return world().get_input(); }
    void Frame() { world().RunFrame(0.02); }

    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const std::shared_ptr<InputDevice>& device : InputManager::get_Devices()) {
            names.push_back(device->get_Name());
        }
        return names;
    }

    // Packs the three flags into one string, P for the press edge, H for held and R for the
    // release edge, with a dash for each that is off. A whole run of frames can then be compared
    // as one list.
    static std::string Edges(const InputControl& control) {
        return std::string(control.get_WasPressed() ? "P" : "-") + (control.get_IsPressed() ? "H" : "-") +
               (control.get_WasReleased() ? "R" : "-");
    }
};

TEST(InputControlType, NamesAndNumbersMatchTheGoldenTable) {
    testkit::ExpectEnumMatchesGolden<InputControlType>(FIXTURES_DIR "/platform/inputkit/controltypes.txt",
                                                       400);
}

TEST_F(InputManagerTest, DevicesFollowAttachOrderAndMoveUpOnDetach) {
    // Joystick 5 attaches before joystick 3, so the expected Alpha, Beta order shows that the list
    // follows attach order and not the joystick number.
    input().Add(1, InputEvent::JoystickAttach(5, "Alpha")).Add(1, InputEvent::JoystickAttach(3, "Beta"));
    input().Add(2, InputEvent::JoystickAttach(9, "Gamma"));
    // The press and the detach fall in the same frame, so Beta leaves with a button that has just
    // gone down.
    input().Add(3, InputEvent::JoystickButton(3, 0, true)).Add(3, InputEvent::JoystickDetach(3));
    Frame();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
    // The shared pointer keeps Beta's device alive after the list drops it, so its detached state
    // can still be read below.
    const std::shared_ptr<InputDevice> beta = InputManager::get_Devices()[1];
    Frame();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // Gamma moves from index 2 to index 1 in this same frame, and its press must still reach it,
    // since events name the joystick number and not the list position.
    input().Add(3, InputEvent::JoystickButton(9, 0, true));
    Frame();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_FALSE(beta->get_IsAttached());
    EXPECT_FALSE(beta->GetControl(InputControlType::Action1).get_IsPressed());
    EXPECT_TRUE(InputManager::get_Devices()[1]->GetControl(InputControlType::Action1).get_WasPressed());
    EXPECT_TRUE(InputManager::get_Devices()[1]->get_IsAttached());
    // Two devices remain, so 2 is the first index past the end.
    EXPECT_THROW(InputManager::get_Devices()[2], engine::ArgumentOutOfRangeError);
    EXPECT_THROW(InputManager::get_Devices()[-1], engine::ArgumentOutOfRangeError);
}

TEST_F(InputManagerTest, AMissingControlIsNeutral) {
    input().Add(1, InputEvent::JoystickAttach(1, "Pad"));
    // Every button and axis is driven to its full value, so a neutral reading below cannot come
    // from idle input.
    for (int32_t button = 0; button < engine::kJoystickButtonCount; ++button) {
        input().Add(1, InputEvent::JoystickButton(1, button, true));
    }
    for (int32_t axis = 0; axis < engine::kJoystickAxisCount; ++axis) {
        input().Add(1, InputEvent::JoystickAxis(1, axis, 1.0f));
    }
    Frame();
    const InputDevice& device = *InputManager::get_Devices()[0];
    for (const InputControlType type :
         {InputControlType::None, static_cast<InputControlType>(1), static_cast<InputControlType>(999)}) {
        // Asking for a type the device has no control for yields a readable control at rest; it
        // neither throws nor returns null.
        const InputControl& control = device.GetControl(type);
        EXPECT_FALSE(control.get_IsPressed());
        EXPECT_FALSE(control.get_WasPressed());
        EXPECT_EQ(control.get_Value(), 0.0f);
    }
    for (const InputControlType type : InputDevice::kControlTypes) {
        EXPECT_TRUE(device.GetControl(type).get_IsPressed()) << engine::EnumName(type);
    }
}

// Each case takes two frames, a press and then a release, so only one button is down whenever the
// controls are checked. Buttons 6 and 10 are listed with None because they must move no control at
// all.
TEST_F(InputManagerTest, EachButtonControlReadsItsEngineButton) {
    const struct {
        int32_t button;
        InputControlType type;
    } cases[] = {
        {0, InputControlType::Action1},
        {1, InputControlType::Action2},
        {2, InputControlType::Action3},
        {3, InputControlType::Action4},
        {4, InputControlType::LeftBumper},
        {5, InputControlType::RightBumper},
        {7, InputControlType::Command},
        {8, InputControlType::LeftStickButton},
        {9, InputControlType::RightStickButton},
        {11, InputControlType::DPadUp},
        {12, InputControlType::DPadDown},
        {13, InputControlType::DPadLeft},
        {14, InputControlType::DPadRight},
        {6, InputControlType::None},
        {10, InputControlType::None},
    };
    input().Add(1, InputEvent::JoystickAttach(1, "Pad"));
    // Frame 1 is left to the attach. Button 0 goes down in frame 2 and up in frame 3, button 1
    // goes down in frame 4, and the last case is pressed in frame 30 and released in frame 31.
    int64_t frame = 2;
    for (const auto& c : cases) {
        input().Add(frame, InputEvent::JoystickButton(1, c.button, true));
        input().Add(frame + 1, InputEvent::JoystickButton(1, c.button, false));
        frame += 2;
    }
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Frame();
        // Collects every pressed control, so a button that also moved a second control would fail
        // too.
        std::vector<InputControlType> pressed;
        for (const InputControlType type : InputDevice::kControlTypes) {
            if (InputManager::get_Devices()[0]->GetControl(type).get_IsPressed()) {
                pressed.push_back(type);
            }
        }
        EXPECT_EQ(pressed, c.type == InputControlType::None ? std::vector<InputControlType>{}
                                                            : std::vector<InputControlType>{c.type});
        // Plays the release frame, which keeps this loop in step with the script.
        Frame();
    }
}

TEST_F(InputManagerTest, TriggersPressAboveHalfAndEdgesFollowThePressedState) {
    // The values sit around the threshold: exactly 0.5 does not count as pressed, and 0.51 does.
    const float values[] = {0.3f, 0.5f, 0.51f, 0.8f, 1.0f, 0.5f, 0.2f, 0.9f};
    input().Add(1, InputEvent::JoystickAttach(1, "Pad"));
    int64_t frame = 1;
    for (const float v : values) {
        // The first value shares frame 1 with the attach, which was added before it.
        input().Add(frame++, InputEvent::JoystickAxis(1, 5, v));
    }
    Lines lines;
    for (const float v : values) {
        Frame();
        const InputControl& trigger =
            InputManager::get_Devices()[0]->GetControl(InputControlType::RightTrigger);
        // The analogue value passes through unchanged, even below the press threshold.
        EXPECT_EQ(trigger.get_Value(), v);
        lines.push_back(Edges(trigger));
    }
    // 0.51 gives the press edge, 0.8 and 1.0 only hold, the fall to 0.5 gives the release edge,
    // 0.2 changes nothing, and 0.9 is a new press.
    EXPECT_EQ(lines, (Lines{"---", "---", "PH-", "-H-", "-H-", "--R", "---", "PH-"}));
    // After the last frame the current value is 0.9, and the last value is the 0.2 of the frame
    // before.
    EXPECT_EQ(InputManager::get_Devices()[0]->GetControl(InputControlType::RightTrigger).get_LastValue(),
              0.2f);
    EXPECT_EQ(InputManager::get_Devices()[0]->GetControl(InputControlType::LeftTrigger).get_Value(), 0.0f);
}

TEST_F(InputManagerTest, SticksPointUpAndHaveARadialDeadZone) {
    // The dead zone applies to the stick's length, not to each axis, and the rest is rescaled as
    // (length - 0.2) / 0.8. So 0.6 gives 0.4 / 0.8 = 0.5. The diagonal has length 0.2121, which
    // becomes 0.01517, or 0.01072 on each axis. The vertical axis changes sign, because the engine
    // counts down as positive.
    const struct {
        const char* name;
        float engineX;
        float engineY;  // positive down
        float x;
        float y;
    } cases[] = {
        {"up", 0.0f, -1.0f, 0.0f, 1.0f},
        {"down", 0.0f, 1.0f, 0.0f, -1.0f},
        {"inside the dead zone", 0.15f, 0.1f, 0.0f, 0.0f},
        {"at the dead zone", 0.2f, 0.0f, 0.0f, 0.0f},
        {"rescaled beyond it", 0.6f, 0.0f, 0.5f, 0.0f},
        {"right, full", 1.0f, 0.0f, 1.0f, 0.0f},
        {"diagonal beyond the zone though each axis is inside it", 0.15f, -0.15f, 0.0107233f, 0.0107233f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world lets each case script frame 1 again and find its pad at index 0.
        RestartWorld();
        input()
            .Add(1, InputEvent::JoystickAttach(1, "Pad"))
            .Add(1, InputEvent::JoystickAxis(1, 0, c.engineX))
            .Add(1, InputEvent::JoystickAxis(1, 1, c.engineY))
            .Add(1, InputEvent::JoystickAxis(1, 2, c.engineX))
            .Add(1, InputEvent::JoystickAxis(1, 3, c.engineY));
        Frame();
        const InputDevice& device = *InputManager::get_Devices()[0];
        EXPECT_NEAR(device.GetControl(InputControlType::LeftStickX).get_Value(), c.x, 1e-6f);
        EXPECT_NEAR(device.GetControl(InputControlType::LeftStickY).get_Value(), c.y, 1e-6f);
        EXPECT_NEAR(device.GetControl(InputControlType::RightStickX).get_Value(), c.x, 1e-6f);
        EXPECT_NEAR(device.GetControl(InputControlType::RightStickY).get_Value(), c.y, 1e-6f);
    }
}

TEST_F(InputManagerTest, TheMenuButtonCountsOncePerPress) {
    input().Add(1, InputEvent::JoystickAttach(1, "Pad"));
    // Button 7 is down in frames 2 to 4, up in frame 5 and down again from frame 6, so the press
    // edge is expected in frames 2 and 6 only.
    input().Add(2, InputEvent::JoystickButton(1, 7, true)).Add(5, InputEvent::JoystickButton(1, 7, false));
    input().Add(6, InputEvent::JoystickButton(1, 7, true));
    input().Add(7, InputEvent::JoystickButton(1, 7, false)).Add(7, InputEvent::JoystickButton(1, 7, true));
    Lines lines;
    for (int frame = 1; frame <= 8; ++frame) {
        Frame();
        const InputDevice& device = *InputManager::get_Devices()[0];
        lines.push_back(std::string(device.get_CommandWasPressed() ? "P" : "-") +
                        (device.get_CommandIsPressed() ? "H" : "-"));
    }
    // A release and press within one frame is no new press: the kit samples once a frame.
    EXPECT_EQ(lines, (Lines{"--", "PH", "-H", "-H", "--", "PH", "-H", "-H"}));
}

}  // namespace
}  // namespace inputkit
