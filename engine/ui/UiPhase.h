// UiPhase: the UI's places in the frame loop: layout and events in the UI phase, overlays after the
// cameras.
#pragma once

#include "engine/runtime/Player.h"

namespace engine {

/// Hooks: the UI phase (phase 6) lays out the root canvases, then the current event system handles the
/// frame's pointers, navigation and the selected object's update; the render phase lays them out again
/// before the cameras and draws the overlay canvases after them.
class UiPhase {
public:
    /// Plugs the hooks into `player` (a second call does nothing).
    static void Install(Player& player);
    /// The UI phase's work, for tests that drive it directly.
    static void RunUiInput();
};

}  // namespace engine
