// The instance table: states advanced in the audio phase, sounds on the shared mixer.
#include "platform/soundkit/InstanceTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/AudioSystem.h"
#include "engine/base/StaticsRegistry.h"

namespace soundkit {
namespace {

// Keeps the instances in reusable slots and drives each through `Starting`, `Playing`, `Stopping`
// and `Stopped`. `Start` and `Stop` act on the mixer at once, while `Update` later moves the
// states on by asking the mixer what has ended, and frees released slots. Snapshots play a second
// part: the active ones multiply into one music gain, which scales the voices of music events. A
// voice of 0 means the slot has no sound in the mixer, so it is tested before each mixer call that
// takes one.
engine::AudioMixer& Mixer() {
    return engine::AudioSystem::get_mixer();
}

// `Stopping` counts as active because a snapshot that is fading out still holds the music down in
// part.
bool IsActive(PlaybackState state) {
    return state == PlaybackState::Starting || state == PlaybackState::Playing ||
           state == PlaybackState::Stopping;
}

}  // namespace

InstanceTable& InstanceTable::Get() {
    // Never destroyed: handles may be used while the process exits.
    static InstanceTable* table = new InstanceTable();
    // The initializer of a local static runs once, so the reset hook is registered on the first
    // call and not again.
    static const bool registered = [] {
        engine::StaticsRegistry::Register("platform.soundkit.instances",
                                          [] { InstanceTable::Get().Reset(); });
        return true;
    }();
    (void)registered;
    return *table;
}

// Takes the lowest free slot and grows the vector only when none is free, which can move the slots
// and leave earlier `Slot` pointers dangling.
EventInstance InstanceTable::Create(std::shared_ptr<const EventDefinition> event) {
    size_t index = 0;
    while (index < slots_.size() && slots_[index].used) {
        ++index;
    }
    if (index == slots_.size()) {
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot = Slot();
    slot.used = true;
    // A fresh number for each instance is what makes old handles to a reused slot fail in `Find`.
    slot.generation = nextGeneration_++;
    // After 4294967295 the counter wraps to 0, which is skipped because it is the generation of a
    // default handle.
    if (nextGeneration_ == 0) {
        nextGeneration_ = 1;
    }
    slot.parameters.reserve(event->parameters.size());
    for (const ParameterDefinition& parameter : event->parameters) {
        slot.parameters.push_back(parameter.defaultValue);
    }
    // Moved last, since the loop above still reads the parameters through `event`.
    slot.event = std::move(event);
    return EventInstance(static_cast<int32_t>(index), slot.generation);
}

InstanceTable::Slot* InstanceTable::Find(const EventInstance& handle) {
    const int32_t index = handle.get_index();
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) {
        return nullptr;
    }
    Slot& slot = slots_[static_cast<size_t>(index)];
    return slot.used && slot.generation == handle.get_generation() ? &slot : nullptr;
}

// A restart drops the old voice without passing through `Stopped`, so a running fade is abandoned.
// An event without a sound still changes state and then plays until it is stopped.
void InstanceTable::Start(Slot& slot) {
    if (slot.voice != 0) {
        Mixer().Remove(slot.voice);
        slot.voice = 0;
    }
    slot.state = PlaybackState::Starting;
    if (slot.event->sound != nullptr) {
        engine::AudioMixer::VoiceSettings settings;
        settings.data = slot.event->sound;
        settings.loop = slot.event->loop;
        settings.paused = slot.paused;
        settings.gain = GainOf(slot);
        slot.voice = Mixer().Start(std::move(settings));
    }
    // Lowers the music at once instead of waiting for the next `Update`.
    if (slot.event->snapshot) {
        UpdateMusicGain();
    }
}

void InstanceTable::Stop(Slot& slot, StopMode mode) {
    if (slot.state == PlaybackState::Stopped) {
        return;
    }
    // Seconds become whole mixer frames: at a rate of 48000, a `fadeOut` of 0.5 gives 24000.
    const int64_t frames = static_cast<int64_t>(
        std::llround(static_cast<double>(slot.event->fadeOut) * engine::AudioMixer::kSampleRate));
    if (mode == StopMode::Immediate || frames <= 0) {
        End(slot);
        return;
    }
    // A second fading stop keeps the first schedule; restarting it would prolong the fade. An
    // `Immediate` stop has already been dealt with above and cuts the fade short.
    if (slot.state == PlaybackState::Stopping) {
        return;
    }
    slot.state = PlaybackState::Stopping;
    slot.stopStart = Mixer().get_frameCount();
    slot.stopEnd = slot.stopStart + frames;
    if (slot.voice != 0) {
        Mixer().FadeOut(slot.voice, frames);
    }
}

void InstanceTable::ApplyVoice(const Slot& slot) {
    if (slot.voice != 0) {
        Mixer().SetGain(slot.voice, GainOf(slot));
        Mixer().SetPaused(slot.voice, slot.paused);
    }
}

void InstanceTable::Update() {
    const int64_t now = Mixer().get_frameCount();
    for (Slot& slot : slots_) {
        if (!slot.used) {
            continue;
        }
        switch (slot.state) {
            case PlaybackState::Starting:
                // The sound's end is not looked at in this pass, so even a very short one is seen
                // as `Playing` until the next update.
                slot.state = PlaybackState::Playing;
                break;
            case PlaybackState::Playing:
                if (slot.voice != 0 && Mixer().GetProgress(slot.voice).ended) {
                    End(slot);
                }
                break;
            case PlaybackState::Stopping: {
                // A sound decides its own end; a silent event has only the clock.
                const bool done =
                    slot.voice != 0 ? Mixer().GetProgress(slot.voice).ended : now >= slot.stopEnd;
                if (done) {
                    End(slot);
                }
                break;
            }
            case PlaybackState::Stopped:
                break;
        }
        // Tested after the switch, so an instance that ends in this pass is freed in the same
        // pass.
        if (slot.state == PlaybackState::Stopped && slot.released) {
            Free(slot);
        }
    }
    // Needed even when no state changed, because fading snapshots move with the frame count.
    UpdateMusicGain();
}

int32_t InstanceTable::get_liveCount() const {
    return static_cast<int32_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

std::vector<LiveInstance> InstanceTable::GetLive() const {
    std::vector<LiveInstance> live;
    for (const Slot& slot : slots_) {
        if (slot.used) {
            live.push_back(LiveInstance{slot.event->path, slot.state, slot.released});
        }
    }
    return live;
}

void InstanceTable::Reset() {
    for (Slot& slot : slots_) {
        if (slot.voice != 0) {
            Mixer().Remove(slot.voice);
        }
    }
    // `nextGeneration_` is not set back: otherwise a new instance in slot 0 could match a handle
    // from before the reset.
    slots_.clear();
    musicGain_ = 1.0f;
}

void InstanceTable::Record(const Slot& slot, const char* call, const std::string& detail) {
    if (engine::AudioSystem::get_recordingCalls()) {
        engine::AudioSystem::RecordCall(std::string("EventInstance.") + call + " '" + slot.event->path + "'" +
                                        detail);
    }
}

void InstanceTable::End(Slot& slot) {
    if (slot.voice != 0) {
        Mixer().Remove(slot.voice);
        slot.voice = 0;
    }
    // Read before the state is overwritten; afterwards the test for an active snapshot would fail
    // each time and the music would stay lowered until the next `Update`.
    const bool snapshot = slot.event->snapshot && slot.state != PlaybackState::Stopped;
    slot.state = PlaybackState::Stopped;
    if (snapshot) {
        UpdateMusicGain();
    }
}

void InstanceTable::Free(Slot& slot) {
    if (slot.voice != 0) {
        Mixer().Remove(slot.voice);
    }
    // Clearing the slot lets go of the event definition and the parameter values. `used` is false
    // from here on, so `Find` refuses old handles even though the generation is put back.
    const uint32_t generation = slot.generation;
    slot = Slot();
    slot.generation = generation;
}

void InstanceTable::UpdateMusicGain() {
    const int64_t now = Mixer().get_frameCount();
    float gain = 1.0f;
    for (const Slot& slot : slots_) {
        if (!slot.used || !slot.event->snapshot || !IsActive(slot.state)) {
            continue;
        }
        float factor = slot.event->musicVolume;
        if (slot.state == PlaybackState::Stopping && slot.stopEnd > slot.stopStart) {
            const double t = std::clamp(static_cast<double>(now - slot.stopStart) /
                                            static_cast<double>(slot.stopEnd - slot.stopStart),
                                        0.0, 1.0);
            // Moves from the snapshot's volume back to 1. With `musicVolume` 0.4 and half of the
            // fade done, the factor is 0.4 + 0.6 * 0.5 = 0.7; a second snapshot at 0.5 brings the
            // total to 0.35.
            factor = static_cast<float>(factor + (1.0 - factor) * t);
        }
        gain *= factor;
    }
    // Must be stored before the loop below, as `GainOf` reads it.
    musicGain_ = gain;
    for (const Slot& slot : slots_) {
        if (slot.used && slot.voice != 0 && slot.event->IsMusic()) {
            Mixer().SetGain(slot.voice, GainOf(slot));
        }
    }
}

float InstanceTable::GainOf(const Slot& slot) const {
    return slot.event->IsMusic() ? slot.volume * musicGain_ : slot.volume;
}

}  // namespace soundkit
