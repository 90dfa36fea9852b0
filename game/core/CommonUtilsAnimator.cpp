// CommonUtils: animator parameters, override clips and state lengths.
#include "game/core/CommonUtils.h"

#include <cmath>
#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"

namespace game {

// Queries an animator's parameters and state length, and reads or replaces the clips of an
// override controller. The two override methods copy the controller's pairs of base clip and
// override clip into a local list and match on the base clip's name, plain or prefixed. They
// settle several matches differently: `IsClipOverridden` answers from the first, `SetOverrideClip`
// writes to the last.
bool CommonUtils::HasParameter(const engine::Ref<engine::Animator>& animator, std::string_view name) {
    for (const engine::AnimatorControllerParameter& parameter : animator->get_parameters()) {
        if (parameter.name == name) {
            return true;
        }
    }
    return false;
}

void CommonUtils::ResetAllTriggers(const engine::Ref<engine::Animator>& animator) {
    for (const engine::AnimatorControllerParameter& parameter : animator->get_parameters()) {
        if (parameter.type == engine::AnimatorControllerParameterType::Trigger) {
            animator->ResetTrigger(parameter.name);
        }
    }
}

bool CommonUtils::IsClipOverridden(const engine::Ref<engine::AnimatorOverrideController>& controller,
                                   std::string_view action, bool useSuffix) {
    std::string name(action);
    if (useSuffix) {
        name += kClipSuffix;
    }
    // The suffix is already in `name`, so "run" with `useSuffix` looks for "run_alt" and
    // "unit_run_alt".
    const std::string prefixed = kClipPrefix + name;
    std::vector<engine::AnimatorOverrideController::ClipPair> pairs;
    controller->GetOverrides(pairs);
    for (const auto& [baseClip, overrideClip] : pairs) {
        const std::string& baseName = baseClip->get_name();
        if (baseName == name || baseName == prefixed) {
            // Returns at the first match, so a later slot under the other spelling has no say.
            return !(overrideClip == baseClip);
        }
    }
    return false;
}

void CommonUtils::SetOverrideClip(const engine::Ref<engine::AnimatorOverrideController>& controller,
                                  std::string_view action, const engine::Ref<engine::AnimationClip>& clip) {
    const std::string prefixed = kClipPrefix + std::string(action);
    std::string slot;
    std::vector<engine::AnimatorOverrideController::ClipPair> pairs;
    controller->GetOverrides(pairs);
    for (const auto& pair : pairs) {
        const std::string& baseName = pair.first->get_name();
        // No break here: a later match overwrites `slot`. With "run" listed before "unit_run", the
        // clip goes to "unit_run".
        if (baseName == action) {
            slot = std::string(action);
        } else if (baseName == prefixed) {
            slot = prefixed;
        }
    }
    if (!slot.empty()) {
        controller->SetClip(slot, clip);
    }
}

float CommonUtils::GetCurrentStateLength(const engine::Ref<engine::Animator>& animator, int32_t layer) {
    const float length = animator->GetCurrentAnimatorStateInfo(layer).length;
    // Callers get a finite 1 second in place of infinity; other lengths pass unchanged.
    return std::isinf(length) ? 1.0f : length;
}

}  // namespace game
