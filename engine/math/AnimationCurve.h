// Keyframed float curve: cubic Hermite segments between sorted keys, clamped outside them.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// One key: a value at a time, with the slopes (value per time unit) arriving and leaving.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    /// Stored and carried with the key; evaluation does not read it.
    int32_t tangentMode = 0;

    /// A key at time 0 with value 0 and flat tangents.
    constexpr Keyframe() noexcept = default;
    /// A key with flat tangents.
    constexpr Keyframe(float keyTime, float keyValue) noexcept : time(keyTime), value(keyValue) {}
    /// A key with the given slopes.
    constexpr Keyframe(float keyTime, float keyValue, float keyInTangent, float keyOutTangent) noexcept
        : time(keyTime), value(keyValue), inTangent(keyInTangent), outTangent(keyOutTangent) {}
};

class AnimationCurve {
public:
    /// No keys (evaluates to 0).
    AnimationCurve() = default;
    /// The keys, sorted by time (keys with equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// The keys in time order.
    const std::vector<Keyframe>& get_keys() const noexcept { return keyframes; }
    /// Replaces every key; sorts them by time as the constructor does.
    void set_keys(std::vector<Keyframe> value);
    /// Number of keys.
    int32_t get_length() const noexcept { return static_cast<int32_t>(keyframes.size()); }

    /// Inserts a key at `time` with a smooth tangent (the mean of the slopes to its neighbours; flat at
    /// either end); returns its index, or -1 (nothing added) when a key already has that time.
    int32_t AddKey(float time, float value);
    /// Inserts `key` in time order; returns its index, or -1 when a key already has its time.
    int32_t AddKey(const Keyframe& key);

    /// The curve at `time`: 0 without keys, the only key's value with one, the first or last value
    /// outside the keys, else the Hermite segment; an infinite tangent at either end of a segment holds
    /// the segment's first value (a step).
    float Evaluate(float time) const noexcept;

    /// Two keys with flat tangents: an S-shaped ease; one key when the times are equal.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// Two keys joined by a straight line; one key when the times are equal.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

private:
    std::vector<Keyframe> keyframes;
};

}  // namespace engine
