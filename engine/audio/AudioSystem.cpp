// The audio system's state and phase: one mixer, one back end, the sources with voices.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/audio/VirtualAudioOutput.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/CallbackGuard.h"
#include "engine/runtime/Player.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

// Lives for the process (never destroyed), so sources dying at exit and a device thread still running
// find it.
struct State {
    // The device callback holds a raw pointer to this mixer, which stays valid because State is
    // never destroyed.
    AudioMixer mixer;
    AudioBackend backend = AudioBackend::Null;
    SdlAudioDevice device;
    // Counts the frames of the null output too (without rendering them).
    VirtualAudioOutput output;
    float masterVolume = 1.0f;
    // Keyed by voice, so a source that starts again under a new voice gets a new entry. An entry
    // may outlive its source; Update drops it once the Ref resolves to null.
    std::map<AudioMixer::VoiceId, Ref<AudioSource>> sources;
    std::vector<std::string> calls;
    std::function<void()> middlewareUpdate;
    Player* player = nullptr;
    // Meaningful only while player is set.
    Player::HookId hook = 0;
    int64_t lastUnscaledMicros = 0;
};

// Held by the phase hook: when the player (and so its hooks) goes, the system knows it is unhooked.
struct Attachment {
    ~Attachment();
};

// The first call builds the state and registers Reset with the statics registry. The static
// initializer makes the registration happen once, however often this is called.
State& TheState() {
    static State* state = new State();
    static const bool registered = [] {
        StaticsRegistry::Register("engine.audio.system", [] { AudioSystem::Reset(); });
        return true;
    }();
    (void)registered;
    return *state;
}

// Runs when the last copy of the hook's lambda goes. Without it, a later player at the same
// address would look already installed and would get no audio phase.
Attachment::~Attachment() {
    TheState().player = nullptr;
}

// Closes the device before anything else changes, then replaces the output so its time and frame
// counts restart at zero. The caller must set the backend afterwards.
void CloseDevice(State& state) {
    state.device.Close();
    state.output = VirtualAudioOutput();
}

}  // namespace

AudioMixer& AudioSystem::get_mixer() {
    return TheState().mixer;
}

AudioBackend AudioSystem::get_backend() {
    return TheState().backend;
}

void AudioSystem::UseNullOutput() {
    State& state = TheState();
    CloseDevice(state);
    state.backend = AudioBackend::Null;
}

void AudioSystem::UseVirtualOutput() {
    State& state = TheState();
    CloseDevice(state);
    state.backend = AudioBackend::Virtual;
}

bool AudioSystem::UseDeviceOutput() {
    State& state = TheState();
    CloseDevice(state);
    if (state.device.Open(state.mixer)) {
        state.backend = AudioBackend::Device;
        return true;
    }
    // The error text is still the one from the failed Open, since nothing has reopened the device
    // in between.
    EngineLog(EngineLogKind::Warning, "AudioSystem::UseDeviceOutput: no audio device (" +
                                          state.device.get_error() + "); playing on the virtual output");
    state.backend = AudioBackend::Virtual;
    return false;
}

VirtualAudioOutput* AudioSystem::get_virtualOutput() {
    State& state = TheState();
    return state.backend == AudioBackend::Virtual ? &state.output : nullptr;
}

float AudioSystem::get_masterVolume() {
    return TheState().masterVolume;
}

void AudioSystem::set_masterVolume(float value) {
    State& state = TheState();
    // NaN is handled first because std::clamp would pass it through; it becomes silence.
    state.masterVolume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    state.mixer.set_masterGain(state.masterVolume);
}

void AudioSystem::Install(Player& player) {
    State& state = TheState();
    if (state.player == &player) {
        return;
    }
    // The lambda must be copyable to be stored as a hook, hence a shared attachment: it dies with
    // the last copy, not with a temporary one.
    auto attachment = std::make_shared<Attachment>();
    state.hook = player.AddPhaseHook(FramePhase::Audio, "AudioSystem::Update", [attachment] { Update(); });
    state.player = &player;
    // Starting from the player's present time keeps the time before installation out of the first
    // Update.
    state.lastUnscaledMicros = Time::get_unscaledTimeMicros();
}

void AudioSystem::Attach() {
    if (Player* player = Player::get_current()) {
        Install(*player);
    }
}

void AudioSystem::Update() {
    State& state = TheState();
    const int64_t now = Time::get_unscaledTimeMicros();
    // A new player restarts the clocks.
    const int64_t micros = now >= state.lastUnscaledMicros ? now - state.lastUnscaledMicros : now;
    state.lastUnscaledMicros = now;
    // An open device pulls frames on its own thread, so advancing here as well would move the
    // voices twice. The last argument renders for Virtual and skips for Null.
    if (state.backend != AudioBackend::Device) {
        state.output.Advance(state.mixer, micros, state.backend == AudioBackend::Virtual);
    }
    // Sources started or stopped by a source's own publish wait for the next pass.
    const std::map<AudioMixer::VoiceId, Ref<AudioSource>> sources = state.sources;
    // The loop walks the copy because Publish may lead to Watch or Unwatch, and erasing the
    // current entry of the live map would invalidate the iterator. For example, a clock that falls
    // from 5,000,000 to 16,000 under a new player has already advanced the output by 16,000
    // microseconds at this point.
    for (const auto& [voice, source] : sources) {
        if (AudioSource* live = source.Get()) {
            live->Publish(voice);
        } else {
            // The source is gone, so nobody else will release its voice: this removes both the
            // entry and the mixer's voice.
            Unwatch(voice);
        }
    }
    if (state.middlewareUpdate) {
        // Runs a copy, so a callback that replaces or clears middlewareUpdate does not destroy the
        // function while it executes.
        const std::function<void()> update = state.middlewareUpdate;
        update();
    }
}

void AudioSystem::set_middlewareUpdate(std::function<void()> value) {
    TheState().middlewareUpdate = std::move(value);
}

void AudioSystem::RecordCall(std::string line) {
    State& state = TheState();
    if (state.backend == AudioBackend::Null) {
        state.calls.push_back(std::move(line));
    }
}

std::vector<std::string> AudioSystem::TakeCalls() {
    std::vector<std::string> calls;
    // The swap hands over the lines without copying them and leaves the record empty for the next
    // take.
    calls.swap(TheState().calls);
    return calls;
}

bool AudioSystem::get_recordingCalls() {
    return TheState().backend == AudioBackend::Null;
}

// The device closes first, so its callback is no longer rendering when the mixer is cleared.
void AudioSystem::Reset() {
    State& state = TheState();
    CloseDevice(state);
    state.backend = AudioBackend::Null;
    state.mixer.Clear();
    state.masterVolume = 1.0f;
    state.mixer.set_masterGain(1.0f);
    state.sources.clear();
    state.calls.clear();
    state.middlewareUpdate = nullptr;
    // The hook is removed only from a player that is still current. Removing it can destroy the
    // attachment, which clears player too, so the assignment below just covers the other case.
    if (state.player != nullptr && state.player == Player::get_current()) {
        state.player->RemovePhaseHook(state.hook);
    }
    state.player = nullptr;
}

void AudioSystem::Watch(AudioMixer::VoiceId voice, Ref<AudioSource> source) {
    TheState().sources[voice] = std::move(source);
}

// Drops the entry and the mixer's voice together, so neither is left without the other.
void AudioSystem::Unwatch(AudioMixer::VoiceId voice) {
    State& state = TheState();
    state.sources.erase(voice);
    state.mixer.Remove(voice);
}

}  // namespace engine
