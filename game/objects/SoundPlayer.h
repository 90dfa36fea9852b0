// SoundPlayer: the sound player over engine audio sources; here, one-off clips on pooled sources, loops
// by handle with their fades and timed loops, and the volume pushes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Routine.h"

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
    /// The pitch every pooled source is prepared with.
    float pitch = 1.0f;
    /// The last loop handle issued (one counter for both channels; the first handle is 1).
    int32_t loopCounter = 0;

    static void Reflect(engine::Reflector<SoundPlayer>& v);

    /// Publishes the instance and starts with no loops.
    void Awake() override;

    /// The music source's volume, then every music loop's in handle order; a missing music source raises
    /// `NullReferenceError`. Clips already playing once keep their volume.
    void SetMusicVolume(float volume);
    /// Every effects loop's volume, in handle order.
    void SetSfxVolume(float volume);

    /// Plays `clip` once at the effects volume on a pooled source after `delay` seconds; `onDone` (may
    /// be empty) runs when it has ended and the source is back in the pool.
    void PlayClip(const engine::Ref<engine::AudioClip>& clip, std::function<void()> onDone, float delay);
    /// Loops `clip` on a pooled source on channel 0 (effects) or 1 (music) at that channel's volume,
    /// faded in over 1 s when `fadeIn`; returns its handle.
    int32_t PlayLoop(const engine::Ref<engine::AudioClip>& clip, bool fadeIn, int32_t channel);
    /// Stops loop `handle` and frees its source, after a fade of `seconds` when `fadeOut`; unknown
    /// handles do nothing.
    void StopLoop(int32_t handle, bool fadeOut, float seconds);
    /// An effects loop that stops itself (with a 1 s fade-out when `fade`) `seconds` after the call.
    int32_t PlayLoopFor(const engine::Ref<engine::AudioClip>& clip, bool fade, float seconds);
    /// `PlayLoopFor(clip, fade, loopSeconds)` after `delay` seconds.
    void PlayClipDelayed(const engine::Ref<engine::AudioClip>& clip, bool fade, float loopSeconds,
                         float delay);

    /// The first disabled source of the object, prepared (enabled, volume 1, `pitch`, no effects, not
    /// looping); a new one when every source is busy.
    engine::Ref<engine::AudioSource> GetFreeSource();
    void PlayClipOnFreeSource(const engine::Ref<engine::AudioClip>& clip, std::function<void()> onDone,
                              float volume, float delay);
    /// A routine for `StartCoroutine` on the player: the source's volume ramps linearly by one fixed
    /// step each fixed update, then `onDone` (may be empty) runs.
    static engine::Routine FadeVolume(engine::Ref<engine::AudioSource> source, bool fadeIn,
                                      std::function<void()> onDone, float seconds, float volume);

private:
    engine::Routine ReleaseAfter(engine::Ref<engine::AudioSource> source, std::function<void()> onDone,
                                 float seconds);
    engine::Routine StopLoopAfter(int32_t handle, bool fade, float seconds);
    engine::Routine LoopAfter(engine::Ref<engine::AudioClip> clip, bool fade, float loopSeconds, float delay);
    void FreeLoop(int32_t handle);
};

}  // namespace game
