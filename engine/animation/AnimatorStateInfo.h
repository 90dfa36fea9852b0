// AnimatorStateInfo: a snapshot of the state a layer plays (or blends into).
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

/// Hashes, time and length of one state as an animator plays it; all zero for "no state".
struct AnimatorStateInfo {
    /// Hash of "<layer>.<state>", stable across runs, devices and controller swaps.
    int32_t fullPathHash = 0;
    /// Hash of the state's name.
    int32_t shortNameHash = 0;
    /// Hash of the state's tag ("" hashes too).
    int32_t tagHash = 0;
    /// Played time over the clip length: the integer part counts loops; it passes 1 on every state.
    float normalizedTime = 0.0f;
    /// Seconds one pass takes: clip length / |state speed| (infinite at speed 0); `Animator.speed` is
    /// not included.
    float length = 0.0f;
    /// The state's own speed factor.
    float speed = 0.0f;
    /// Whether the state's clip loops.
    bool loop = false;

    /// True when `name` is the state's name or its "<layer>.<state>" path.
    bool IsName(std::string_view name) const noexcept;
    /// True when `tag` is the state's tag.
    bool IsTag(std::string_view tag) const noexcept;
};

}  // namespace engine
