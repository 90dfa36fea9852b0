// SdlInputSource: SDL2 events turned into engine input events (the window host feeds it every event).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

namespace engine {

/// Main thread only (SDL's event thread). Needs SDL's game-controller subsystem for controllers.
class SdlInputSource : public InputSource {
public:
    SdlInputSource() = default;
    /// Closes the game controllers it opened.
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    /// Queues what one SDL event means for the next frame: key presses and releases (repeats ignored),
    /// mouse motion and buttons (not the ones SDL makes from touches: the engine makes its own), touches
    /// (small finger ids, freed the frame after the finger lifts), typed text, and game controllers
    /// (opened when added, closed when removed; buttons and axes in the engine's numbering). Positions
    /// count in pixels from the bottom left of `Screen`. Other events are ignored.
    void HandleEvent(const SDL_Event& event);
    void TakeFrameEvents(std::vector<InputEvent>& events) override;

    /// While on, every frame taken is also added to `get_recording()`, the first frame taken after
    /// switching on being script frame 1 (switching on again starts a new recording).
    void set_recording(bool value);
    const InputScript& get_recording() const noexcept { return recording_; }

    /// The key code of an SDL key symbol (`None` for keys without one).
    static KeyCode KeyCodeOf(SDL_Keycode symbol) noexcept;
    /// The engine's joystick button of an SDL game-controller button (-1 for none).
    static int32_t JoystickButtonOf(int32_t controllerButton) noexcept;

private:
    using FingerKey = std::pair<SDL_TouchID, SDL_FingerID>;

    void HandleController(const SDL_Event& event);
    void HandleFinger(const SDL_Event& event);

    std::vector<InputEvent> pending_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<FingerKey, int32_t> fingers_;
    std::vector<int32_t> liftedFingers_;
    bool recordingOn_ = false;
    int64_t recordedFrames_ = 0;
    InputScript recording_;
};

}  // namespace engine
