// SDL2 game controllers (virtual ones) through the SDL source to engine input and the kit, and a script
// recorded from the SDL events replaying the same per-frame states.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/base/NumberText.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "platform/inputkit/InputManager.h"
#include "tests/support/TestWorld.h"

namespace inputkit {
namespace {

using engine::Input;
using engine::KeyCode;

// Nine significant digits are enough to tell any two different floats apart, so equal texts mean
// equal values and not just values that round alike.
std::string Number(float value) {
    return engine::NumberText::FormatGeneral(value, 9);
}

// Everything engine input and the kit show this frame.
std::string StateText() {
    std::string text;
    // Walks the whole key code range, which also holds the pad buttons: the test finds
    // JoystickButton0 and Joystick1Button0 among these lines.
    for (int32_t code = 0; code < engine::kKeyCodeCount; ++code) {
        const auto key = static_cast<KeyCode>(code);
        // Down and up are tested as well as held, because a key released this frame is no longer
        // held and its line would otherwise be lost.
        if (Input::GetKey(key) || Input::GetKeyDown(key) || Input::GetKeyUp(key)) {
            text += engine::EnumName(key) + (Input::GetKeyDown(key) ? " down" : "") +
                    (Input::GetKey(key) ? " held" : "") + (Input::GetKeyUp(key) ? " up" : "") + "\n";
        }
    }
    text +=
        "mouse " + Number(Input::get_mousePosition().x) + " " + Number(Input::get_mousePosition().y) + "\n";
    for (const engine::Touch& touch : Input::get_touches()) {
        text += "touch " + std::to_string(touch.fingerId) + " " + engine::EnumName(touch.phase) + " " +
                Number(touch.position.x) + " " + Number(touch.position.y) + "\n";
    }
    text += "text '" + Input::get_inputString() + "'\n";
    for (const engine::JoystickState& joystick : Input::get_joysticks()) {
        text += "joystick '" + joystick.name + "'";
        for (const float axis : joystick.axes) {
            text += " " + Number(axis);
        }
        text += "\n";
    }
    for (const std::shared_ptr<InputDevice>& device : InputManager::get_Devices()) {
        text += "device '" + device->get_Name() + "'" + (device->get_CommandWasPressed() ? " command" : "") +
                "\n";
        for (const InputControlType type : InputDevice::kControlTypes) {
            const InputControl& control = device->GetControl(type);
            // Controls at rest are left out to keep the text short. The last value and the release
            // flag keep the frame in which a control returns to 0, which gives lines such as
            // "Action1 0 released".
            if (control.get_Value() != 0.0f || control.get_LastValue() != 0.0f || control.get_WasReleased()) {
                text += "  " + engine::EnumName(type) + " " + Number(control.get_Value()) +
                        (control.get_WasPressed() ? " pressed" : "") +
                        (control.get_WasReleased() ? " released" : "") + "\n";
            }
        }
    }
    return text;
}

class SdlReplayTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        testkit::WorldTest::SetUp();
        // SDL reads this hint when its joystick support starts, so it has to be set before the
        // subsystem is initialised.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    // Undoes SetUp in reverse order: SDL's controller support stops before the base fixture is
    // torn down.
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        testkit::WorldTest::TearDown();
    }

    // Returns the device index of the new virtual pad, or a negative number when SDL refuses it;
    // the caller checks.
    static int AttachPad(const char* name) {
        SDL_VirtualJoystickDesc desc;
        // The description also has callback pointers and other fields that are not set here;
        // zeroing leaves them null instead of holding whatever was on the stack.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With as many axes and buttons as SDL's controller enums have, an enum value can serve
        // directly as the virtual axis or button index, as setAxis and setButton do.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        return SDL_JoystickAttachVirtualEx(&desc);
    }

    // SDL finds a joystick by instance id only while it is open, and this fixture opens none
    // itself. The result is therefore null until the source has handled the pad's arrival, so Pump
    // has to run first.
    static SDL_Joystick* Opened(int deviceIndex) {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
    }

    // Pumping makes SDL turn changed virtual pad state into events; the loop then hands each
    // queued event to the source until none is left.
    static void Pump(engine::SdlInputSource& source) {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            source.HandleEvent(event);
        }
    }
};

TEST_F(SdlReplayTest, ControllerEventsReachInputAndTheKitAndTheirRecordingReplays) {
    auto sdl = std::make_shared<engine::SdlInputSource>();
    Input::set_source(sdl);
    // Switched on before the first event, because the replay at the end has to start from the
    // pad's arrival.
    sdl->set_recording(true);
    // The first step fills in both variables. The lambdas capture them by reference, so the later
    // steps see the values set there.
    int pad = -1;
    SDL_Joystick* joystick = nullptr;
    // This changes only the virtual pad's state. The source hears of it at the next Pump, which
    // the main loop calls after each step.
    const auto setButton = [&](SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    };
    const auto setAxis = [&](SDL_GameControllerAxis axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
    };
    // Each entry is the input for one frame, so the state after steps[i] ends up in live[i]. The
    // last, empty step runs a frame with no new input after the detach.
    const std::vector<std::function<void()>> steps = {
        [&] {
            pad = AttachPad("Virtual Pad");
            // A failed assertion in a lambda returns from that lambda only; the loop checks
            // HasFatalFailure to end the test.
            ASSERT_GE(pad, 0) << SDL_GetError();
            Pump(*sdl);
            joystick = Opened(pad);
            ASSERT_NE(joystick, nullptr);
            // A virtual axis starts at 0, the middle of its range, which for a trigger would mean
            // half pulled. Moving both to the lowest value puts them at rest.
            setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
            setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
            // Keyboard, mouse, finger and text events are built by hand and given straight to the
            // source, past SDL's queue. No step releases Space.
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_SPACE;
            sdl->HandleEvent(key);
        },
        [&] {
            setButton(SDL_CONTROLLER_BUTTON_A, true);
            // SDL's stick Y axis is negative upwards, while the kit reports up as positive: -32768
            // here is expected as LeftStickY 1 below.
            setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
            setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = 40;
            motion.motion.y = 30;
            sdl->HandleEvent(motion);
        },
        [&] {
            SDL_Event finger{};
            // SDL gives finger positions as fractions of the window, so this touch is halfway
            // across and a quarter of the way down.
            finger.type = SDL_FINGERDOWN;
            finger.tfinger.fingerId = 77;
            finger.tfinger.x = 0.5f;
            finger.tfinger.y = 0.25f;
            sdl->HandleEvent(finger);
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            // The event was zero-initialised, so the byte after the letter already ends the
            // string.
            text.text.text[0] = 'k';
            sdl->HandleEvent(text);
        },
        [&] {
            setButton(SDL_CONTROLLER_BUTTON_A, false);
            setButton(SDL_CONTROLLER_BUTTON_START, true);
            setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
            setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        },
        [&] { setButton(SDL_CONTROLLER_BUTTON_START, false); },
        [&] { SDL_JoystickDetachVirtual(pad); },
        [] {},
    };
    std::vector<std::string> live;
    for (const std::function<void()>& step : steps) {
        step();
        if (HasFatalFailure()) {
            return;
        }
        // The events have to be delivered before the frame runs, and the state read after it, so
        // that live[i] shows the effect of step i.
        Pump(*sdl);
        world().RunFrame(0.02);
        live.push_back(StateText());
    }

    EXPECT_NE(live[1].find("joystick 'Virtual Pad'"), std::string::npos) << live[1];
    EXPECT_NE(live[1].find("JoystickButton0 down held"), std::string::npos) << live[1];
    EXPECT_NE(live[1].find("Joystick1Button0 down held"), std::string::npos) << live[1];
    EXPECT_NE(live[1].find("Action1 1 pressed"), std::string::npos) << live[1];
    EXPECT_NE(live[1].find("LeftStickY 1 pressed"), std::string::npos) << live[1];
    EXPECT_NE(live[1].find("RightTrigger 1 pressed"), std::string::npos) << live[1];
    EXPECT_NE(live[3].find("device 'Virtual Pad' command"), std::string::npos) << live[3];
    EXPECT_NE(live[3].find("Action1 0 released"), std::string::npos) << live[3];
    EXPECT_NE(live[3].find("LeftStickX 1 pressed"), std::string::npos) << live[3];
    // With the pad detached, both kinds of line must be gone. The search is case-sensitive, so key
    // names such as JoystickButton0 would not match "joystick".
    EXPECT_EQ(live[5].find("device"), std::string::npos) << live[5];
    EXPECT_EQ(live[5].find("joystick"), std::string::npos) << live[5];

    // The recording is kept as its own object, since the source it came from is released on the
    // next line.
    const engine::InputScript recording = sdl->get_recording();
    sdl.reset();
    // The replay needs a fresh world, so that nothing held or pressed in the live run carries over
    // into its first frame.
    RestartWorld();
    Input::set_source(std::make_shared<engine::ScriptedInputSource>(recording));
    for (size_t frame = 0; frame < live.size(); ++frame) {
        // The same frame length as in the live run, so that the input is the only thing being
        // compared.
        world().RunFrame(0.02);
        EXPECT_EQ(StateText(), live[frame]) << "frame " << frame + 1;
    }
    // Writing the script as text and parsing it again must lose nothing, axis values included.
    EXPECT_EQ(engine::InputScript::Parse(recording.ToText(), "recording"), recording);
}

}  // namespace
}  // namespace inputkit
