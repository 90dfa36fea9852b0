// AudioMixer: the one mixer every back end plays: voices of clip data, resampled to 48 kHz stereo float.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/base/Mutex.h"

namespace engine {

/// Voices are changed from the main thread and mixed by whichever thread runs the back end (the device's
/// callback thread, or the main thread for the virtual and null outputs). `Render` copies the voices
/// under a short lock, mixes without it and writes the voices' progress back, unless the main thread
/// restarted or moved a voice meanwhile. It allocates only when the voice count grows, and calls nothing
/// outside this class.
class AudioMixer {
public:
    static constexpr int32_t kSampleRate = 48000;
    static constexpr int32_t kChannels = 2;

    using VoiceId = uint64_t;

    /// What a voice plays and how; changeable while it plays.
    struct VoiceSettings {
        std::shared_ptr<const AudioClipData> data;
        /// Linear gain (the master volume applies on top).
        float gain = 1.0f;
        /// Playback rate factor, at least 0 (0 holds the position).
        float pitch = 1.0f;
        bool loop = false;
        /// A paused voice neither sounds nor advances (its delay waits too).
        bool paused = false;
    };

    /// Where a voice is.
    struct VoiceProgress {
        bool exists = false;
        /// Played to its end (or through its fade-out): silent from now on.
        bool ended = false;
        /// Clip frames from the start (fractional while resampling).
        double position = 0.0;
        /// Output frames of delay left before it sounds.
        int64_t delayLeft = 0;
    };

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Adds a voice that sounds after `delayFrames` output frames, from clip frame `position`. A voice
    /// without data is ended at once.
    VoiceId Start(VoiceSettings settings, int64_t delayFrames = 0, double position = 0.0);
    /// Changes gain, pitch, loop and pause of a voice (unknown ids are ignored).
    void Configure(VoiceId id, float gain, float pitch, bool loop, bool paused);
    void SetGain(VoiceId id, float gain);
    void SetPaused(VoiceId id, bool paused);
    /// Moves a voice to clip frame `position` (clamped to the clip), ending a delay.
    void Seek(VoiceId id, double position);
    /// Lowers the voice linearly to silence over `frames` output frames, then ends it; a fade under way
    /// keeps going. 0 or fewer frames end it now.
    void FadeOut(VoiceId id, int64_t frames);
    /// Drops a voice.
    void Remove(VoiceId id);
    /// Drops every voice.
    void Clear();

    VoiceProgress GetProgress(VoiceId id) const;
    int32_t get_voiceCount() const;

    /// Mixes `frames` stereo frames into `out` (interleaved, overwritten), each sample clamped to
    /// [-1, 1], and advances the voices. Never throws.
    void Render(float* out, int32_t frames) noexcept;
    /// Advances the voices by `frames` as `Render` would, computing no samples (the null output).
    void Skip(int32_t frames) noexcept;
    /// Output frames rendered or skipped so far.
    int64_t get_frameCount() const;

    /// Gain applied to every voice (1 by default; negative or non-finite counts as 0).
    float get_masterGain() const;
    void set_masterGain(float value);

private:
    struct Progress {
        double position = 0.0;
        int64_t delayLeft = 0;
        int64_t fadeTotal = 0;
        int64_t fadeDone = 0;
        bool ended = false;
    };
    struct Voice {
        VoiceSettings settings;
        int64_t fadeRequest = 0;
        Progress progress;
        uint64_t revision = 0;
    };
    struct Work {
        VoiceId id = 0;
        uint64_t revision = 0;
        VoiceSettings settings;
        int64_t fadeRequest = 0;
        Progress progress;
    };

    void Process(float* out, int32_t frames) noexcept;
    static void Advance(Work& work, float* out, int32_t frames, float master) noexcept;

    mutable Mutex mutex_;  // guards every member below but the work list
    std::map<VoiceId, Voice> voices_;
    VoiceId nextId_ = 1;
    int64_t frameCount_ = 0;
    float masterGain_ = 1.0f;
    uint64_t nextRevision_ = 1;

    Mutex renderMutex_;  // one mixing pass at a time
    std::vector<Work> work_;
};

}  // namespace engine
