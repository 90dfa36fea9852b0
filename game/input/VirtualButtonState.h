// VirtualButtonState: on-screen buttons' held states and the states the edge queries last saw.
#pragma once

#include <map>

#include "game/input/InputAction.h"

namespace game {

/// Edges are seen frame to frame by the queries that ask: a press that starts and ends between two
/// frames is not seen.
class VirtualButtonState {
public:
    /// Held state written by on-screen controls.
    std::map<InputAction, bool> held;
    /// What the edge queries saw in the previous frame.
    std::map<InputAction, bool> previous;
    /// What the edge queries saw in this frame.
    std::map<InputAction, bool> thisFrame;

    /// The held state; false for an action never set.
    bool IsHeld(InputAction action) const;
    /// Held now and not seen held in the previous frame; records what it saw for this frame.
    bool WasPressed(InputAction action);
    /// Not held now and seen held in the previous frame; records what it saw for this frame.
    bool WasReleased(InputAction action);
    /// This frame's sightings become the previous frame's; `held` stays.
    void EndFrame();
};

}  // namespace game
