// AnimatorControllerSwapper: installs a character's default or alternative animator controller, keeping
// the state and time of every layer across the change.
#pragma once

#include <functional>

#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/object/Ref.h"
#include "engine/object/Reflector.h"

namespace engine {
class Animator;
}

namespace game {

/// A plain configured record held by the character. Both controllers have the same layers, and each
/// holds the state named `kSwapStateName` that is played before a swap so that the old controller leaves
/// its states first.
class AnimatorControllerSwapper {
public:
    static constexpr const char* kSwapStateName = "ControllerSwap";

    /// The alternative controller is wanted.
    bool useAlternate = false;
    /// While the alternative is not wanted, the installed controller stays instead of `defaultController`.
    bool keepCurrentController = false;
    engine::Ref<engine::RuntimeAnimatorController> alternateController;
    engine::Ref<engine::RuntimeAnimatorController> defaultController;

    static void Reflect(engine::Reflector<AnimatorControllerSwapper>& v);

    /// Installs the wanted controller on `animator`. Installing resets the parameters to their defaults and
    /// makes new state behaviours; `onInstalled` (when set) runs right then, before any state is resumed,
    /// so that the owner can set its parameters and take the behaviours. With `keepState` every layer of
    /// the new controller then resumes the state (full path hash) and normalized time its layer of the
    /// same index had (a layer the old controller lacked is left alone; a state the new one lacks is the
    /// animator's to report).
    void Swap(const engine::Ref<engine::Animator>& animator, bool keepState,
              const std::function<void()>& onInstalled = {}) const;
};

}  // namespace game
