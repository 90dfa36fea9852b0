// FmodSoundPlayer: the sound player over audio-middleware events; here, its music and loop instances, loops
// by handle, the music's pause and resume, volume fades, the music parameters, the volume pushes, its two
// snapshot switches and fire-and-forget one-shots.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Routine.h"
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
    /// The last loop handle issued (one counter for both channels; the first handle is 1).
    int32_t loopCounter = 0;
    /// The one-shot a roster plays when it swaps a player's character; set in the scene.
    std::string switchEventPath;

    static void Reflect(engine::Reflector<FmodSoundPlayer>& v);

    /// Plays the one-shot event at `eventPath` once at `position` (3D attributes when the event is 3D),
    /// with `parameterName` set to `parameterValue` when a name is given, at the saved effects volume.
    /// An empty path does nothing; an event that is not a one-shot is created and released unheard; a
    /// description query that fails gives up quietly. A path no bank holds raises
    /// `soundkit::EventNotFoundError`; a missing `SaveManager` raises `NullReferenceError`.
    static void PlayOneShotAt(std::string_view eventPath, const engine::Vector3& position,
                              std::string_view parameterName = {}, float parameterValue = 0.0f);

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

    /// Starts the looping event at `eventPath` on channel 0 (effects) or 1 (music) at that channel's
    /// saved volume, faded in over 1 s when `fadeIn`, and returns its handle; 0 when nothing started (a
    /// one-shot event, or a description query that failed). A path no bank holds raises
    /// `soundkit::EventNotFoundError`.
    int32_t PlayLoop(std::string_view eventPath, bool fadeIn, int32_t channel);
    /// Stops loop `handle` (released, then stopped with the event's own fade-out), after a fade of
    /// `seconds` when `fadeOut`; the handle stays listed until then. Unknown handles do nothing.
    void StopLoop(int32_t handle, bool fadeOut, float seconds);
    /// Fades the music out over 1 s, then runs `onPaused` (may be null) and pauses it; music already
    /// paused runs `onPaused` at once. Nothing at all without music.
    void PauseMusic(std::function<void()> onPaused);
    /// Unpauses paused music and fades it in over `fadeSeconds`; music that plays (or is still fading
    /// towards its pause) and no music are left alone.
    void ResumeMusic(float fadeSeconds);
    /// A routine for `StartCoroutine` on the player: the volume of `instance` ramps linearly from 0 to
    /// `volume` (or back to 0) by one fixed step each fixed update, then `onDone` (may be null) runs.
    static engine::Routine FadeVolume(soundkit::EventInstance instance, bool fadeIn,
                                      std::function<void(soundkit::EventInstance)> onDone, float seconds,
                                      float volume);

private:
    bool firstSnapshotActive = false;
    bool secondSnapshotActive = false;
};

}  // namespace game
