// Translating SDL2 keyboard, mouse, touch, text and game-controller events into engine input events.
#include "engine/input/SdlInputSource.h"

#include <algorithm>

#include "engine/system/Screen.h"

namespace engine {
namespace {

// Turns SDL events into engine events and queues them in arrival order until TakeFrameEvents hands
// the batch to the caller. HandleEvent deals with keys, mouse and text itself and passes touches
// and controllers to helpers, which keep maps of the fingers that are down and the controllers
// that are open. Those maps let a later motion, button or removal event find the id its first
// event established. TakeFrameEvents also ends the period in which lifted finger ids stay
// reserved, and copies the batch into the recording while that is on.
constexpr float kAxisScale = 32767.0f;

// SDL's y counts down from the top; the engine's up from the bottom.
Vector2 FromWindow(int32_t x, int32_t y) {
    // The extra 1 keeps the result on pixel rows: with a height of 600, the top row 0 becomes 599
    // and the bottom row 599 becomes 0.
    return Vector2(static_cast<float>(x), static_cast<float>(Screen::get_height() - 1 - y));
}

// Touch coordinates are fractions of the window.
Vector2 FromTouch(float x, float y) {
    // Scaling by size minus one lands the fractions 0 and 1 on the first and last pixel: with a
    // height of 600, y 0 gives 599 and y 1 gives 0.
    const auto width = static_cast<float>(Screen::get_width() - 1);
    const auto height = static_cast<float>(Screen::get_height() - 1);
    return Vector2(x * width, height - y * height);
}

// SDL numbers the middle button before the right one, while the engine has right as 1 and middle
// as 2, so subtracting one would swap them. Buttons without a case give -1, which HandleEvent
// drops.
int32_t MouseButtonOf(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

SdlInputSource::~SdlInputSource() {
    // The map holds one open handle per controller. HandleController erases an entry when it
    // closes one on removal, so no handle is closed twice here.
    for (const auto& [id, controller] : controllers_) {
        SDL_GameControllerClose(controller);
    }
}

KeyCode SdlInputSource::KeyCodeOf(SDL_Keycode symbol) noexcept {
    // Printable keys and the ASCII control keys share their numbers.
    if (symbol > 0 && symbol < 128) {
        // The membership check matters because the engine's list has gaps: 97 becomes A, but 37
        // (percent) has no member and becomes None.
        return IsDefinedKeyCode(symbol) ? static_cast<KeyCode>(symbol) : KeyCode::None;
    }
    // Keypad 1 to 9 run consecutively in both numberings, so the offset carries over: SDLK_KP_3 is
    // 2 past SDLK_KP_1 and gives Keypad3. SDL places keypad 0 after 9, so it has its own case
    // below.
    if (symbol >= SDLK_KP_1 && symbol <= SDLK_KP_9) {
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::Keypad1) + (symbol - SDLK_KP_1));
    }
    if (symbol >= SDLK_F1 && symbol <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::F1) + (symbol - SDLK_F1));
    }
    // SDL's codes for F13 and up do not follow on from F12, so this range needs its own base even
    // though the engine's numbers are continuous.
    if (symbol >= SDLK_F13 && symbol <= SDLK_F15) {
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::F13) + (symbol - SDLK_F13));
    }
    switch (symbol) {
        case SDLK_CLEAR:
            return KeyCode::Clear;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        case SDLK_KP_0:
            return KeyCode::Keypad0;
        case SDLK_KP_PERIOD:
            return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE:
            return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY:
            return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS:
            return KeyCode::KeypadEquals;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_NUMLOCKCLEAR:
            return KeyCode::Numlock;
        case SDLK_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDLK_SCROLLLOCK:
            return KeyCode::ScrollLock;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        // The GUI keys give the Windows codes on every platform; no case here produces LeftCommand
        // or RightCommand.
        case SDLK_LGUI:
            return KeyCode::LeftWindows;
        case SDLK_RGUI:
            return KeyCode::RightWindows;
        case SDLK_MODE:
            return KeyCode::AltGr;
        case SDLK_HELP:
            return KeyCode::Help;
        case SDLK_PRINTSCREEN:
            return KeyCode::Print;
        case SDLK_SYSREQ:
            return KeyCode::SysReq;
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return KeyCode::Menu;
        default:
            return KeyCode::None;
    }
}

// The results fill 0 to 19, exactly the kJoystickButtonCount range that JoystickKeyCode accepts.
// Recorded scripts carry these numbers, so changing one changes what an existing script means. Any
// other SDL button gives -1 and is dropped by HandleController.
int32_t SdlInputSource::JoystickButtonOf(int32_t controllerButton) noexcept {
    switch (controllerButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return 0;
        case SDL_CONTROLLER_BUTTON_B:
            return 1;
        case SDL_CONTROLLER_BUTTON_X:
            return 2;
        case SDL_CONTROLLER_BUTTON_Y:
            return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return 5;
        case SDL_CONTROLLER_BUTTON_BACK:
            return 6;
        case SDL_CONTROLLER_BUTTON_START:
            return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return 9;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return 14;
        case SDL_CONTROLLER_BUTTON_MISC1:
            return 15;
        case SDL_CONTROLLER_BUTTON_PADDLE1:
            return 16;
        case SDL_CONTROLLER_BUTTON_PADDLE2:
            return 17;
        case SDL_CONTROLLER_BUTTON_PADDLE3:
            return 18;
        case SDL_CONTROLLER_BUTTON_PADDLE4:
            return 19;
        default:
            return -1;
    }
}

void SdlInputSource::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL marks auto-repeated presses with a nonzero repeat, so a held key queues one
            // press and, later, one release.
            if (event.key.repeat == 0) {
                const KeyCode key = KeyCodeOf(event.key.keysym.sym);
                if (key != KeyCode::None) {
                    pending_.push_back(InputEvent::Key(key, event.type == SDL_KEYDOWN));
                }
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                pending_.push_back(InputEvent::MouseMove(FromWindow(event.motion.x, event.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                const int32_t button = MouseButtonOf(event.button.button);
                if (button >= 0) {
                    // The move goes first so that a reader applying events in order has the
                    // pointer at the click position before the button changes, even when SDL sent
                    // no separate motion.
                    pending_.push_back(InputEvent::MouseMove(FromWindow(event.button.x, event.button.y)));
                    pending_.push_back(InputEvent::MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN));
                }
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(event);
            break;
        case SDL_TEXTINPUT:
            // Text arrives apart from the key path: typing a letter normally queues both a Key
            // event and a Text event.
            pending_.push_back(InputEvent::Text(event.text.text));
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            HandleController(event);
            break;
        default:
            break;
    }
}

void SdlInputSource::HandleFinger(const SDL_Event& event) {
    // A finger id is only meaningful within its touch device, so the device id is part of the key.
    const FingerKey key{event.tfinger.touchId, event.tfinger.fingerId};
    const Vector2 position = FromTouch(event.tfinger.x, event.tfinger.y);
    auto found = fingers_.find(key);
    if (event.type == SDL_FINGERDOWN) {
        // A second down for a finger already tracked is ignored, which keeps its id and avoids a
        // repeated Began.
        if (found != fingers_.end()) {
            return;
        }
        // The lowest id neither down nor lifted this frame (a lifted touch is still listed this frame).
        int32_t id = 0;
        // With ids 0 and 2 down and 1 lifted this frame, a new finger gets 3. Once TakeFrameEvents
        // has cleared the lifted list, the next one would get 1.
        const auto taken = [&](int32_t candidate) {
            return std::any_of(fingers_.begin(), fingers_.end(),
                               [&](const auto& f) { return f.second == candidate; }) ||
                   std::find(liftedFingers_.begin(), liftedFingers_.end(), candidate) != liftedFingers_.end();
        };
        while (taken(id)) {
            ++id;
        }
        fingers_.emplace(key, id);
        pending_.push_back(InputEvent::TouchAt(id, TouchPhase::Began, position));
        return;
    }
    // Motion or lift without a tracked down is dropped, so Moved and Ended are queued only for a
    // touch that had a Began.
    if (found == fingers_.end()) {
        return;
    }
    // Copied out now because the erase below invalidates the iterator.
    const int32_t id = found->second;
    if (event.type == SDL_FINGERMOTION) {
        pending_.push_back(InputEvent::TouchAt(id, TouchPhase::Moved, position));
        return;
    }
    fingers_.erase(found);
    // Keeps the id reserved until the next TakeFrameEvents, so one batch cannot contain this
    // touch's end and a new touch's start under the same id.
    liftedFingers_.push_back(id);
    pending_.push_back(InputEvent::TouchAt(id, TouchPhase::Ended, position));
}

void SdlInputSource::HandleController(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // For an added device, which is a device index, valid for opening only; later events carry
        // the instance id instead. The map is therefore keyed by the instance id read from the
        // opened controller.
        SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
        if (controller == nullptr) {
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (controllers_.count(id) != 0) {
            // Already open (SDL reports controllers present at start-up again): drop the extra reference.
            SDL_GameControllerClose(controller);
            return;
        }
        controllers_.emplace(id, controller);
        const char* name = SDL_GameControllerName(controller);
        // SDL may have no name for a controller and return null, which is passed on as an empty
        // string.
        pending_.push_back(InputEvent::JoystickAttach(id, name != nullptr ? name : ""));
        return;
    }
    // Removal carries the instance id in cdevice; button and axis events keep theirs in their own
    // union members, so the type decides which one is read.
    SDL_JoystickID which = event.cdevice.which;
    if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
        which = event.cbutton.which;
    } else if (event.type == SDL_CONTROLLERAXISMOTION) {
        which = event.caxis.which;
    }
    // Events from a controller that was not opened here, or was already removed, are dropped.
    const auto found = controllers_.find(which);
    if (found == controllers_.end()) {
        return;
    }
    const int32_t id = found->first;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEREMOVED:
            // The handle is closed before the erase because the map entry holds the only copy of
            // the pointer.
            SDL_GameControllerClose(found->second);
            controllers_.erase(found);
            pending_.push_back(InputEvent::JoystickDetach(id));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int32_t button = JoystickButtonOf(event.cbutton.button);
            if (button >= 0) {
                pending_.push_back(
                    InputEvent::JoystickButton(id, button, event.type == SDL_CONTROLLERBUTTONDOWN));
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            // The SDL axes are in the engine's order; -32768 is clamped to -1.
            if (event.caxis.axis < kJoystickAxisCount) {
                // Signs pass through unchanged, so a stick pushed up reads negative as in SDL. A
                // value of 32767 gives exactly 1 and 16384 about 0.5.
                pending_.push_back(InputEvent::JoystickAxis(
                    id, event.caxis.axis,
                    std::max(static_cast<float>(event.caxis.value) / kAxisScale, -1.0f)));
            }
            break;
        default:
            break;
    }
}

void SdlInputSource::TakeFrameEvents(std::vector<InputEvent>& events) {
    if (recordingOn_) {
        // Counts every frame taken, even one without events, so gaps keep their length in the
        // script: events in the first and fourth frames are stored under 1 and 4.
        ++recordedFrames_;
        // Recording has to happen before the queue is cleared below. It reads pending_ rather than
        // the caller's vector, which may already hold events from elsewhere.
        for (const InputEvent& event : pending_) {
            recording_.Add(recordedFrames_, event);
        }
    }
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
    liftedFingers_.clear();
}

void SdlInputSource::set_recording(bool value) {
    // Setting true while already on changes nothing, so the running recording survives. Switching
    // off keeps the recorded script readable until the next switch on. Events already queued but
    // not yet taken at switch-on fall into script frame 1.
    if (value && !recordingOn_) {
        recording_ = InputScript{};
        recordedFrames_ = 0;
    }
    recordingOn_ = value;
}

}  // namespace engine
