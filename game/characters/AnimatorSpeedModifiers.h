// AnimatorSpeedModifiers: the one owner of an animator's speed: keyed factors, the newest one in force.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// Systems (slow motion, pause, boost, the walk cycle, scripted freezes) each register a factor under
/// their own key; the animator runs at the current base speed times the factor of the most recently
/// added entry alone, never a product. Removing that entry falls back to the one added before it.
/// Main thread only; every operation needs `Awake` to have run.
class AnimatorSpeedModifiers : public engine::MonoBehaviour {
    ENGINE_TYPE(AnimatorSpeedModifiers, engine::MonoBehaviour, "Characters.AnimatorSpeedModifiers")

public:
    /// Designer base speed.
    float BaseSpeed = 1.0f;
    /// `BaseSpeed` plus every `AddToBaseSpeed` since `Awake` or `ResetModifiers`.
    float CurrentBaseSpeed = 1.0f;
    /// Registered factors, oldest first.
    std::vector<std::pair<std::string, float>> Modifiers;
    engine::Ref<engine::Animator> Animator;
    /// While set, `AddModifier` does nothing (removals still apply).
    bool IgnoreNewModifiers = false;

    static void Reflect(engine::Reflector<AnimatorSpeedModifiers>& v);

    void Awake() override;

    /// Back to the state after `Awake`: no entries, the designer base speed.
    void ResetModifiers();
    /// Drops every entry under `key`, appends (key, factor) and sets the speed to base x factor.
    void AddModifier(std::string_view key, float factor);
    /// Drops every entry under `key` (present or not) and re-applies the newest remaining factor, or the
    /// base speed when none is left.
    void RemoveModifier(std::string_view key);
    /// Raises the current base speed by `delta` and re-applies the newest factor.
    void AddToBaseSpeed(float delta);
    float get_CurrentBaseSpeed() const noexcept { return CurrentBaseSpeed; }

private:
    void DropKey(std::string_view key);
    void ApplyNewest();
};

}  // namespace game
