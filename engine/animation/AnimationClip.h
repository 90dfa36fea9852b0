// AnimationClip: a timed set of tracks (float curves, object frames) and named events.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/object/AnimationEvent.h"
#include "engine/object/Object.h"

namespace engine {

/// Where a track writes: `<childPath>#<Type>.<property>`; the child path is "/"-separated below the
/// animated object ("" = the object itself), the type a registered class name (or `Transform`,
/// `GameObject`), the property a field path ("localPosition.x", "color.a", "enabled", "rollSpeed").
struct AnimationBindingTarget {
    std::string path;
    std::string type;
    std::string property;

    /// Splits `text`; none when the '#' or the '.' after the type is missing or a part is empty (the path
    /// may be empty).
    static std::optional<AnimationBindingTarget> Parse(std::string_view text);
};

/// A float track; a step track holds each key's value until the next key.
struct AnimationClipCurve {
    std::string target;
    AnimationCurve curve;
    bool step = false;
};

/// One key of an object track.
struct ObjectReferenceKeyframe {
    float time = 0.0f;
    Ref<Object> value;
};

/// An object track (sprite frames): each key's object holds until the next key.
struct AnimationClipFrames {
    std::string target;
    std::vector<ObjectReferenceKeyframe> keys;
};

/// A clip asset. Tracks and events are sampled at clip time in [0, length] (looping clips repeat).
class AnimationClip final : public Object {
    ENGINE_TYPE(AnimationClip, Object, "Engine.AnimationClip")

public:
    AnimationClip() = default;

    /// Seconds one pass takes (1 by default); a value that is not positive and finite raises
    /// `ArgumentOutOfRangeError`.
    float get_length() const noexcept { return length_; }
    void set_length(float value);
    /// Keys per second the clip was authored at (60 by default; stored, sampling is continuous); not
    /// positive and finite raises `ArgumentOutOfRangeError`.
    float get_frameRate() const noexcept { return frameRate_; }
    void set_frameRate(float value);
    /// Whether the clip repeats while its state plays.
    bool get_isLooping() const noexcept { return isLooping_; }
    void set_isLooping(bool value) noexcept { isLooping_ = value; }

    /// The events in time order (equal times keep the order they were given in).
    const std::vector<AnimationEvent>& get_events() const noexcept { return events_; }
    void set_events(std::vector<AnimationEvent> value);
    /// Inserts `event` after every event at or before its time.
    void AddEvent(AnimationEvent event);

    /// Float tracks and object tracks, in the order they were first set.
    const std::vector<AnimationClipCurve>& get_curves() const noexcept { return curves_; }
    const std::vector<AnimationClipFrames>& get_frames() const noexcept { return frames_; }
    /// Sets the float track writing `target` (replacing one with the same target); a malformed target
    /// raises `ArgumentError`.
    void SetCurve(std::string target, AnimationCurve curve, bool step = false);
    /// Sets the object track writing `target` (keys sorted by time, equal times in order); a malformed
    /// target raises `ArgumentError`.
    void SetFrames(std::string target, std::vector<ObjectReferenceKeyframe> keys);

private:
    float length_ = 1.0f;
    float frameRate_ = 60.0f;
    bool isLooping_ = false;
    std::vector<AnimationEvent> events_;
    std::vector<AnimationClipCurve> curves_;
    std::vector<AnimationClipFrames> frames_;
};

}  // namespace engine
