// AnimationPhase: the frame loop's animation phase, which updates the enabled animators of active objects.
#pragma once

#include "engine/runtime/Player.h"

namespace engine {

class Animator;

class AnimationPhase {
public:
    /// Plugs the phase into `player`'s animation phase; returns the hook's id.
    static Player::HookId Install(Player& player);
    /// Updates by `deltaTime` seconds every animator enabled on an object active in the hierarchy when
    /// the phase begins, in scene order (loaded scenes in order, then the scene kept across loads; roots
    /// in order, pre-order, component order), each checked again just before its turn; each update is a
    /// catch boundary. The phase keeps a list of those animators (and their order until the scene order
    /// changes), so objects without one cost it nothing.
    static void UpdateAnimators(float deltaTime);

private:
    friend class Animator;

    /// The animator went live (its `OnEnable`) or stopped being live (its `OnDisable`).
    static void Enlist(Animator& animator);
    static void Withdraw(Animator& animator) noexcept;
};

}  // namespace engine
