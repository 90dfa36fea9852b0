// InstanceTable: the instances behind the handles, their playback states and the snapshots' music gain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "platform/soundkit/EventDefinition.h"
#include "platform/soundkit/EventInstance.h"
#include "platform/soundkit/Result.h"

namespace soundkit {

/// One instance as the live-instance listing shows it.
struct LiveInstance {
    std::string path;
    PlaybackState state = PlaybackState::Stopped;
    bool released = false;
};

/// Process-wide, main thread only; `RuntimeManager` and `EventInstance` are its only users. Time is the
/// mixer's output frame count, so fades follow what was actually mixed.
class InstanceTable {
public:
    struct Slot {
        bool used = false;
        uint32_t generation = 0;
        std::shared_ptr<const EventDefinition> event;
        PlaybackState state = PlaybackState::Stopped;
        bool released = false;
        bool paused = false;
        float volume = 1.0f;
        std::vector<float> parameters;
        Attributes3D attributes;
        engine::AudioMixer::VoiceId voice = 0;
        // A stop allowing fade-out, in mixer frames: silent events end at `stopEnd`, snapshots fade their
        // music gain back to 1 over it.
        int64_t stopStart = 0;
        int64_t stopEnd = 0;
    };

    static InstanceTable& Get();

    /// A new unstarted instance of `event`.
    EventInstance Create(std::shared_ptr<const EventDefinition> event);
    /// The slot `handle` names while its instance lives, else null.
    Slot* Find(const EventInstance& handle);

    void Start(Slot& slot);
    void Stop(Slot& slot, StopMode mode);
    /// Pushes a changed volume or pause to the slot's sound.
    void ApplyVoice(const Slot& slot);

    /// The audio phase: `Starting` becomes `Playing`, ended sounds and finished fades become `Stopped`,
    /// stopped released instances are freed (in slot order); then the music gain is set anew.
    void Update();

    int32_t get_liveCount() const;
    std::vector<LiveInstance> GetLive() const;
    /// The product of the playing snapshots' music gains (1 without any).
    float get_musicGain() const noexcept { return musicGain_; }

    /// Frees every instance and drops their sounds; handles made before stay invalid.
    void Reset();

    /// With the null back end, records "EventInstance.<call> '<path>'<detail>".
    static void Record(const Slot& slot, const char* call, const std::string& detail = "");

private:
    void End(Slot& slot);
    void Free(Slot& slot);
    void UpdateMusicGain();
    float GainOf(const Slot& slot) const;

    std::vector<Slot> slots_;
    uint32_t nextGeneration_ = 1;
    float musicGain_ = 1.0f;
};

}  // namespace soundkit
