// FmodSoundPlayer: the sound player over audio-middleware events; here, its music and loop instances, the
// music parameters, the volume pushes and its two snapshot switches.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "engine/object/MonoBehaviour.h"
#include "platform/soundkit/EventInstance.h"

namespace game {

/// A component of the main scene; `Instance` is set when it wakes. Loops are listed by handle, effects
/// (channel 0) apart from music (channel 1). Main thread only.
class FmodSoundPlayer : public engine::MonoBehaviour {
    ENGINE_TYPE(FmodSoundPlayer, engine::MonoBehaviour, "Objects.FmodSoundPlayer")

public:
    static engine::Ref<FmodSoundPlayer> Instance;

    /// The current music instance; none while no music plays.
    std::optional<soundkit::EventInstance> music;
    std::map<int32_t, soundkit::EventInstance> sfxLoops;
    std::map<int32_t, soundkit::EventInstance> musicLoops;

    /// Publishes the instance and starts with no loops.
    void Awake() override;

    /// Sets the music's parameter `name`; nothing without music.
    void SetMusicParameter(std::string_view name, float value);
    /// Without music nothing changes (music loops included); else the music's volume, then every music
    /// loop's in handle order. The instances' answers are not consulted.
    void SetMusicVolume(float volume);
    /// Every effects loop's volume, in handle order.
    void SetSfxVolume(float volume);
    /// Starts or stops the first configured snapshot (the power-up mix).
    void SetFirstSnapshotActive(bool on) noexcept { firstSnapshotActive = on; }
    /// Starts or stops the second configured snapshot (the boost mix).
    void SetSecondSnapshotActive(bool on) noexcept { secondSnapshotActive = on; }
    bool get_FirstSnapshotActive() const noexcept { return firstSnapshotActive; }
    bool get_SecondSnapshotActive() const noexcept { return secondSnapshotActive; }

private:
    bool firstSnapshotActive = false;
    bool secondSnapshotActive = false;
};

}  // namespace game
