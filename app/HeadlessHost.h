// HeadlessHost: runs the game without a window, frame by frame at a fixed delta.
#pragma once

#include "app/AppOptions.h"

namespace game {

class HeadlessHost {
public:
    static constexpr double kDefaultDelta = 1.0 / 60.0;

    /// Boots the session, runs `options.frames` frames (one when unset) of `options.dt` seconds
    /// (`kDefaultDelta` when unset), quitting on the last, and returns the exit code: 0 when the content
    /// loaded and no error was logged; 1 otherwise, with the loader's message on standard error.
    static int Run(const AppOptions& options);
};

}  // namespace game
