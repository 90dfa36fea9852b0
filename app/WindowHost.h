// WindowHost: runs the game in a resizable SDL2 window drawn by the software renderer.
#pragma once

#include "app/AppOptions.h"

namespace game {

class WindowHost {
public:
    /// True when the environment names a display (X11 or Wayland).
    static bool HasDisplay();

    /// Opens a window of the project's screen size and runs frames until it closes, the game quits or
    /// `options.frames` have run: window events become quit, focus and pause messages and drawing-area
    /// reports; keyboard, mouse, touch, text and game-controller events become engine input (unless an
    /// input script was given); the game's resolution requests resize the window; each frame presents the
    /// back buffer (through a streaming texture, stretched to the window) and is paced to
    /// `Application.targetFrameRate` (60 when unset). Frames count the measured time, or `options.dt` when
    /// given. Sound plays on the default audio device (muted when the CI variable is set; the virtual
    /// output when none opens). Returns the exit code as `HeadlessHost::Run` does; when no window can be
    /// opened it warns and runs headless.
    static int Run(const AppOptions& options);
};

}  // namespace game
