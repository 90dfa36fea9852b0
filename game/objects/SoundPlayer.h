// SoundPlayer: the sound player over engine audio sources; here, its loop tables and the volume pushes.
#pragma once

#include <cstdint>
#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// A component of the main scene; `Instance` is set when it wakes. Loops are listed by handle, effects
/// (channel 0) apart from music (channel 1). Main thread only.
class SoundPlayer : public engine::MonoBehaviour {
    ENGINE_TYPE(SoundPlayer, engine::MonoBehaviour, "Objects.SoundPlayer")

public:
    static engine::Ref<SoundPlayer> Instance;

    /// The source that plays the music; the scene sets it.
    engine::Ref<engine::AudioSource> musicSource;
    std::map<int32_t, engine::Ref<engine::AudioSource>> sfxLoops;
    std::map<int32_t, engine::Ref<engine::AudioSource>> musicLoops;

    static void Reflect(engine::Reflector<SoundPlayer>& v);

    /// Publishes the instance and starts with no loops.
    void Awake() override;

    /// The music source's volume, then every music loop's in handle order; a missing music source raises
    /// `NullReferenceError`. Clips already playing once keep their volume.
    void SetMusicVolume(float volume);
    /// Every effects loop's volume, in handle order.
    void SetSfxVolume(float volume);
};

}  // namespace game
