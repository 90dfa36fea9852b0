// The on-screen buttons' edges, derived frame to frame.
#include "game/input/VirtualButtonState.h"

namespace game {

// Turns on-screen buttons' held states into press and release edges by comparing them with what
// the queries noted last frame.
bool VirtualButtonState::IsHeld(InputAction action) const {
    const auto it = held.find(action);
    return it != held.end() && it->second;
}

bool VirtualButtonState::WasPressed(InputAction action) {
    const bool now = IsHeld(action);
    const auto before = previous.find(action);
    const bool notBefore = before == previous.end() || !before->second;
    // Noted apart from `previous`, so asking twice in one frame gives the same answer while `held`
    // is unchanged; `EndFrame` has to come after the frame's queries.
    thisFrame[action] = now;
    return now && notBefore;
}

bool VirtualButtonState::WasReleased(InputAction action) {
    const bool now = IsHeld(action);
    thisFrame[action] = now;
    const auto before = previous.find(action);
    return !now && before != previous.end() && before->second;
}

void VirtualButtonState::EndFrame() {
    for (const auto& [action, seen] : thisFrame) {
        previous[action] = seen;
    }
    thisFrame.clear();
}

}  // namespace game
