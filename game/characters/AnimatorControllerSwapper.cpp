// The controller swap with its per-layer state restore.
#include "game/characters/AnimatorControllerSwapper.h"

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"

namespace game {

// Replaces an animator's controller and can carry each layer's state and time across. Swap saves
// the states, moves the animator to a swap state, installs the chosen controller, runs the
// caller's callback and then replays what it saved.
void AnimatorControllerSwapper::Reflect(engine::Reflector<AnimatorControllerSwapper>& v) {
    v.field("useAlternate", &AnimatorControllerSwapper::useAlternate)
        .field("keepCurrentController", &AnimatorControllerSwapper::keepCurrentController)
        .field("alternateController", &AnimatorControllerSwapper::alternateController)
        .field("defaultController", &AnimatorControllerSwapper::defaultController);
}

void AnimatorControllerSwapper::Swap(const engine::Ref<engine::Animator>& animator, bool keepState,
                                     const std::function<void()>& onInstalled) const {
    engine::CheckNotNull(animator, "animator");
    std::vector<engine::AnimatorStateInfo> saved;
    // Read before the Play below, which replaces the current states.
    if (keepState) {
        const int32_t layers = animator->get_layerCount();
        for (int32_t i = 0; i < layers; ++i) {
            saved.push_back(animator->GetCurrentAnimatorStateInfo(i));
        }
    }
    animator->Play(kSwapStateName, -1, engine::Animator::kNoTime);
    animator->Update(0.0f);

    // The alternate wins even when keepCurrentController is set; that flag only blocks the return
    // to the default.
    if (useAlternate) {
        animator->set_runtimeAnimatorController(alternateController);
    } else if (!keepCurrentController) {
        animator->set_runtimeAnimatorController(defaultController);
    }
    if (onInstalled) {
        onInstalled();
    }

    if (keepState) {
        const int32_t layers = animator->get_layerCount();
        // Bounded by both counts: with 3 layers saved and 2 in the new controller, only layers 0
        // and 1 are restored.
        for (int32_t i = 0; i < layers && i < static_cast<int32_t>(saved.size()); ++i) {
            animator->Play(saved[static_cast<size_t>(i)].fullPathHash, i,
                           saved[static_cast<size_t>(i)].normalizedTime);
        }
        // A zero-length update enters the replayed states now without advancing their time.
        animator->Update(0.0f);
    }
}

}  // namespace game
