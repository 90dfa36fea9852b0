// EventInstance: one playing (or playable) copy of an event, addressed by a generation-checked handle.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/math/Vector3.h"
#include "platform/soundkit/EventDescription.h"
#include "platform/soundkit/Result.h"

namespace soundkit {

/// Where an instance sounds from; stored, not applied (the mixer does not attenuate).
struct Attributes3D {
    engine::Vector3 position;
    engine::Vector3 velocity;
    engine::Vector3 forward{0.0f, 0.0f, 1.0f};
    engine::Vector3 up{0.0f, 1.0f, 0.0f};
};

/// A value handle (`RuntimeManager::CreateInstance` makes instances). Once the instance is freed (after a
/// `release` and its stop) every call answers `InvalidHandle` and changes nothing; a default handle is
/// invalid. Outputs are set only when the call answers `Ok`. Main thread only.
class EventInstance {
public:
    EventInstance() = default;
    EventInstance(int32_t index, uint32_t generation) : index_(index), generation_(generation) {}

    Result getDescription(EventDescription& description) const;
    /// `Starting` now, `Playing` from the next audio phase; a started instance starts over.
    Result start();
    /// `Immediate` stops at once; `AllowFadeOut` passes through `Stopping` for the event's `fadeOut`
    /// seconds (at once when it has none). Stopping a stopped instance does nothing.
    Result stop(StopMode mode);
    /// Marks the instance to be freed once it is stopped (a playing one plays on until then).
    Result release();
    /// Linear gain, at least 0 (1); not finite answers `InvalidParameter`.
    Result setVolume(float volume);
    Result getVolume(float& volume) const;
    /// A paused instance keeps its playback state and holds its sound.
    Result setPaused(bool paused);
    Result getPaused(bool& paused) const;
    /// Sets a declared parameter, clamped to its range; an undeclared name or a value that is not finite
    /// answers `InvalidParameter` and changes nothing.
    Result setParameterValue(std::string_view name, float value);
    Result getParameterValue(std::string_view name, float& value) const;
    Result set3DAttributes(const Attributes3D& attributes);
    Result get3DAttributes(Attributes3D& attributes) const;
    Result getPlaybackState(PlaybackState& state) const;
    /// False once the instance was freed.
    bool isValid() const;

    int32_t get_index() const noexcept { return index_; }
    uint32_t get_generation() const noexcept { return generation_; }
    bool operator==(const EventInstance& other) const noexcept = default;

private:
    int32_t index_ = -1;
    uint32_t generation_ = 0;
};

}  // namespace soundkit
