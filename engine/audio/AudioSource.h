// AudioSource: plays a clip on the mixer: play, delayed play, pause and resume, stop, loop, volume, pitch.
#pragma once

#include <cstdint>

#include "engine/audio/AudioMixer.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Reflector.h"

namespace engine {

class AudioClip;

/// What plays is a mixer voice; the audio phase publishes its progress once per frame, so `isPlaying`
/// and `time` hold still between audio phases. Volume, pitch and loop changes reach a playing voice at
/// once. Disabling the source or deactivating its object stops it. 3D and effect settings are stored
/// only: the mixer applies volume and pitch alone.
class AudioSource final : public Behaviour {
    ENGINE_TYPE(AudioSource, Behaviour, "Engine.AudioSource")

public:
    AudioSource() = default;
    /// Drops the voice.
    ~AudioSource() override;

    /// Setting another clip stops the source.
    Ref<AudioClip> get_clip() const noexcept { return clip_; }
    void set_clip(Ref<AudioClip> value);
    /// Linear gain, clamped to [0, 1] (1).
    float get_volume() const noexcept { return volume_; }
    void set_volume(float value);
    /// Playback rate, clamped to [0, 3] (1): 2 plays an octave up in half the time.
    float get_pitch() const noexcept { return pitch_; }
    void set_pitch(float value);
    bool get_loop() const noexcept { return loop_; }
    void set_loop(bool value);
    /// Plays the clip whenever the source becomes enabled and active (true).
    bool get_playOnAwake() const noexcept { return playOnAwake_; }
    void set_playOnAwake(bool value) noexcept { playOnAwake_ = value; }
    bool get_bypassEffects() const noexcept { return bypassEffects_; }
    void set_bypassEffects(bool value) noexcept { bypassEffects_ = value; }
    bool get_bypassListenerEffects() const noexcept { return bypassListenerEffects_; }
    void set_bypassListenerEffects(bool value) noexcept { bypassListenerEffects_ = value; }
    bool get_bypassReverbZones() const noexcept { return bypassReverbZones_; }
    void set_bypassReverbZones(bool value) noexcept { bypassReverbZones_ = value; }

    /// From `Play` until `Stop` or the end of a clip that does not loop, counting a `PlayDelayed` wait;
    /// false while paused.
    bool get_isPlaying() const noexcept { return voice_ != 0 && !paused_; }
    /// Seconds into the clip as of the last audio phase (0 when stopped). Setting moves a playing or
    /// paused source there, or makes the next `Play` start there (clamped to the clip).
    float get_time() const noexcept;
    void set_time(float value);

    /// Resumes a paused source where it paused; otherwise starts the clip from the beginning (or the
    /// `time` set). Without a clip nothing plays; on a disabled source or an inactive object it warns
    /// (once per source) and does nothing.
    void Play();
    /// `Play` after `delay` seconds of silence (negative counts as 0); a paused source starts over.
    void PlayDelayed(float delay);
    /// Silences the source and forgets its position.
    void Stop();
    /// Holds the position (nothing when not playing).
    void Pause();
    /// Resumes a paused source.
    void UnPause();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;

    static void Reflect(Reflector<AudioSource>& v);

    void Start(int64_t delayFrames);
    bool CanPlay();
    void Publish(AudioMixer::VoiceId voice);
    void ReleaseVoice();
    void Record(const char* method) const;

    Ref<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool bypassEffects_ = false;
    bool bypassListenerEffects_ = false;
    bool bypassReverbZones_ = false;

    AudioMixer::VoiceId voice_ = 0;
    bool paused_ = false;
    bool warned_ = false;
    double position_ = 0.0;  // clip frames, as last published
    int32_t frequency_ = 0;  // of the clip the voice plays
    double startPosition_ = 0.0;
};

}  // namespace engine
