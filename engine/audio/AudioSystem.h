// AudioSystem: the process's audio: the one mixer, the back end playing it, the host's master volume,
// and the frame loop's audio phase that advances and publishes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/object/Ref.h"

namespace engine {

class AudioSource;
class Player;
class VirtualAudioOutput;

/// Where the mixer's output goes.
enum class AudioBackend : int32_t {
    /// Nothing is rendered; voices still advance with the frames' unscaled time, and the audio calls are
    /// recorded (content and game tests). The default.
    Null = 0,
    /// Rendered on the main thread with the frames' unscaled time and kept for measuring (headless host,
    /// `TestWorld`).
    Virtual = 1,
    /// SDL2's default device, rendered on its callback thread (window host).
    Device = 2,
};

/// Process-wide; every member is main-thread only (the device's thread only runs the mixer).
class AudioSystem {
public:
    /// The mixer every back end plays.
    static AudioMixer& get_mixer();
    static AudioBackend get_backend();

    /// Switches to the null back end (closing a device).
    static void UseNullOutput();
    /// Switches to a fresh virtual output (closing a device).
    static void UseVirtualOutput();
    /// Opens SDL2's default audio device (the window host calls this). When none opens, warns once with
    /// SDL's reason, switches to the virtual output and returns false.
    static bool UseDeviceOutput();
    /// The virtual output while it is the back end, else null.
    static VirtualAudioOutput* get_virtualOutput();

    /// The host's master volume, separate from the game's volume settings (1; clamped to [0, 1]).
    static float get_masterVolume();
    static void set_masterVolume(float value);

    /// Plugs the audio phase into `player` (idempotent; playing anything also does it for the current
    /// player).
    static void Install(Player& player);
    /// `Install` on the current player, when there is one.
    static void Attach();
    /// What the audio phase runs after the sources' publish (the middleware's update); empty for none.
    /// `Reset` clears it.
    static void set_middlewareUpdate(std::function<void()> value);
    /// The audio phase's first step: the virtual and null outputs advance by the frame's unscaled time;
    /// then every playing source takes its voice's progress (ended voices stop the source); then the
    /// middleware's update runs.
    static void Update();

    /// With the null back end, appends `line` to the call record (else nothing).
    static void RecordCall(std::string line);
    /// The recorded calls since the last take, oldest first.
    static std::vector<std::string> TakeCalls();
    static bool get_recordingCalls();

    /// Back to the null back end with no voices, master volume 1 and an empty record.
    static void Reset();

private:
    friend class AudioSource;

    static void Watch(AudioMixer::VoiceId voice, Ref<AudioSource> source);
    static void Unwatch(AudioMixer::VoiceId voice);
};

}  // namespace engine
