// The middleware sound player's loops by handle, the pause and resume of the music, and volume fades.
#include <utility>

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/runtime/Time.h"
#include "game/data/SaveManager.h"
#include "game/objects/FmodSoundPlayer.h"
#include "platform/soundkit/EventDescription.h"
#include "platform/soundkit/RuntimeManager.h"

namespace game {

namespace {

// Starts looping events, lists them by handle and ends them, and pauses or resumes the music, with
// optional or built-in volume fades. A started loop enters one of two maps and leaves it in the
// closing step of its stop. Fades run as coroutines over `FadeVolume`, whose closing callback does
// the release or the pause, so either comes after the last volume change. Channel volumes come
// from the save manager, which must exist by then.
float VolumeOfChannel(bool musicChannel) {
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    return musicChannel ? SaveManager::Instance->get_MusicVolume() : SaveManager::Instance->get_SfxVolume();
}

}  // namespace

int32_t FmodSoundPlayer::PlayLoop(std::string_view eventPath, bool fadeIn, int32_t channel) {
    soundkit::EventInstance instance = soundkit::RuntimeManager::CreateInstance(eventPath);
    soundkit::EventDescription description;
    bool oneshot = false;
    // Both queries must succeed before anything is started. The 0 returned otherwise cannot be
    // mistaken for the first loop, as the counter is raised before use.
    if (instance.getDescription(description) != soundkit::Result::Ok ||
        description.isOneshot(oneshot) != soundkit::Result::Ok) {
        return 0;
    }
    if (oneshot) {
        instance.release();
        return 0;
    }
    instance.start();
    const float volume = VolumeOfChannel(channel != 0);
    if (fadeIn) {
        StartCoroutine(FadeVolume(instance, true, nullptr, 1.0f, volume));
    } else {
        instance.setVolume(volume);
    }
    ++loopCounter;
    (channel == 1 ? musicLoops : sfxLoops)[loopCounter] = instance;
    return loopCounter;
}

void FmodSoundPlayer::StopLoop(int32_t handle, bool fadeOut, float seconds) {
    // Both channels share one counter, so a handle missing from the effects map can only be a
    // music loop or unknown.
    const bool inMusic = !sfxLoops.contains(handle);
    if (inMusic && !musicLoops.contains(handle)) {
        return;
    }
    const soundkit::EventInstance loop = inMusic ? musicLoops[handle] : sfxLoops[handle];
    // A fade ends many updates later, so the loop is erased by handle rather than through an
    // iterator kept meanwhile.
    const auto free = [this, handle](soundkit::EventInstance instance) {
        instance.release();
        instance.stop(soundkit::StopMode::AllowFadeOut);
        if (!sfxLoops.erase(handle)) {
            musicLoops.erase(handle);
        }
    };
    if (fadeOut) {
        StartCoroutine(FadeVolume(loop, false, free, seconds, VolumeOfChannel(inMusic)));
    } else {
        free(loop);
    }
}

void FmodSoundPlayer::PauseMusic(std::function<void()> onPaused) {
    if (!music) {
        return;
    }
    bool paused = false;
    if (music->getPaused(paused) == soundkit::Result::Ok && paused) {
        if (onPaused) {
            onPaused();
        }
        return;
    }
    StartCoroutine(FadeVolume(
        *music, false,
        [onPaused = std::move(onPaused)](soundkit::EventInstance instance) {
            if (onPaused) {
                onPaused();
            }
            // The pause goes to the instance that was faded, even if `music` holds another by now.
            instance.setPaused(true);
        },
        1.0f, VolumeOfChannel(true)));
}

void FmodSoundPlayer::ResumeMusic(float fadeSeconds) {
    if (!music) {
        return;
    }
    bool paused = false;
    if (music->getPaused(paused) == soundkit::Result::Ok && !paused) {
        return;
    }
    music->setPaused(false);
    StartCoroutine(FadeVolume(*music, true, nullptr, fadeSeconds, VolumeOfChannel(true)));
}

engine::Routine FmodSoundPlayer::FadeVolume(soundkit::EventInstance instance, bool fadeIn,
                                            std::function<void(soundkit::EventInstance)> onDone,
                                            float seconds, float volume) {
    const float from = fadeIn ? 0.0f : volume;
    const float to = fadeIn ? volume : 0.0f;
    // With `seconds` at 0 the body is skipped, so nothing divides by zero. A fade-out from 0.8
    // over 1 s sets 0.8 first and 0.4 at half a second.
    for (float elapsed = 0.0f; elapsed < seconds; elapsed += engine::Time::get_fixedDeltaTime()) {
        instance.setVolume(engine::Mathf::Lerp(from, to, elapsed / seconds));
        co_yield engine::WaitForFixedUpdate();
    }
    // Steps inside the loop stop short of the full time, so the end value is set outright.
    instance.setVolume(to);
    if (onDone) {
        onDone(instance);
    }
}

}  // namespace game
