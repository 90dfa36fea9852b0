// AnimationPhase: the frame loop's animation phase, which updates the enabled animators of active objects.
#pragma once

#include "engine/runtime/Player.h"

namespace engine {

class AnimationPhase {
public:
    /// Plugs the phase into `player`'s animation phase; returns the hook's id.
    static Player::HookId Install(Player& player);
    /// Updates by `deltaTime` seconds every enabled animator on an object active in the hierarchy, in
    /// scene order (loaded scenes in order, then the scene kept across loads; roots in order, pre-order,
    /// component order), each checked again just before its turn; each update is a catch boundary.
    static void UpdateAnimators(float deltaTime);
};

}  // namespace engine
