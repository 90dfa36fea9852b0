// AnimatorOverrideController: another controller's state machine with some of its clip slots replaced.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/RuntimeAnimatorController.h"

namespace engine {

class AnimationClip;

/// Plays its base's graph; each slot plays its override when one is set, else the base's clip. Slots are
/// named by the base clip's name.
class AnimatorOverrideController final : public RuntimeAnimatorController {
    ENGINE_TYPE(AnimatorOverrideController, RuntimeAnimatorController, "Engine.AnimatorOverrideController")

public:
    using ClipPair = std::pair<Ref<AnimationClip>, Ref<AnimationClip>>;

    AnimatorOverrideController() = default;
    explicit AnimatorOverrideController(Ref<RuntimeAnimatorController> controller);

    /// The base (a controller or another override). Setting it drops every override; a base whose chain
    /// leads back to this override raises `ArgumentError`. Animators playing this override pick up a new
    /// base when it is assigned to them again.
    Ref<RuntimeAnimatorController> get_runtimeAnimatorController() const noexcept { return base_; }
    void set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value);

    /// Number of slots of the base's graph.
    int32_t get_overridesCount() const;
    /// Replaces `overrides` with (base clip, playing clip) per slot in the base's slot order; the playing
    /// clip is the base clip itself where nothing overrides it.
    void GetOverrides(std::vector<ClipPair>& overrides) const;
    /// The clip slot `clipName` plays; null for an unknown slot.
    Ref<AnimationClip> operator[](std::string_view clipName) const;
    /// Makes slot `clipName` play `clip` (null: the base clip again) for every animator playing this
    /// override, from their next sample on; an unknown slot changes nothing.
    void SetClip(std::string_view clipName, Ref<AnimationClip> clip);

    Ref<AnimatorController> GetGraph() const override;
    Ref<AnimationClip> ResolveClip(int32_t slot) const override;

private:
    Ref<RuntimeAnimatorController> base_;
    std::vector<Ref<AnimationClip>> overrides_;  // per slot; null: not overridden
};

}  // namespace engine
