// The engine-audio sound player: pooled sources, one-off clips, loops and fades, volume pushes.
#include "game/objects/SoundPlayer.h"

#include <utility>

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/runtime/Time.h"
#include "game/core/SceneInstance.h"
#include "game/data/SaveManager.h"

namespace game {

namespace {

// Plays clips and loops on audio sources kept on the player's own object, reusing a source once it
// is disabled. The enabled flag is the pool's only bookkeeping: `GetFreeSource` turns it on, and
// `ReleaseAfter` or `FreeLoop` turns it off. One-off clips go back after a timed wait, while loops
// stay listed by handle until they are freed. Delays and fades run as coroutines on the player,
// and channel volumes come from the save manager, which must exist by then.
float VolumeOfChannel(bool musicChannel) {
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    return musicChannel ? SaveManager::Instance->get_MusicVolume() : SaveManager::Instance->get_SfxVolume();
}

void Prepare(const engine::Ref<engine::AudioSource>& source, float pitch) {
    // A pooled source still holds its last clip; it must not start it when it is enabled again.
    source->set_playOnAwake(false);
    // Marks the source as taken, so the next search for a free one passes over it.
    source->set_enabled(true);
    source->set_pitch(pitch);
    source->set_bypassEffects(true);
    source->set_bypassListenerEffects(true);
    source->set_bypassReverbZones(true);
    source->set_loop(false);
}

}  // namespace

engine::Ref<SoundPlayer> SoundPlayer::Instance;

void SoundPlayer::Reflect(engine::Reflector<SoundPlayer>& v) {
    v.field("musicSource", &SoundPlayer::musicSource);
}

void SoundPlayer::Awake() {
    PublishInstance(Instance, this, "game.SoundPlayer");
    sfxLoops.clear();
    musicLoops.clear();
    pitch = 1.0f;
}

void SoundPlayer::SetMusicVolume(float volume) {
    Instance->musicSource->set_volume(volume);
    for (const auto& [handle, source] : musicLoops) {
        source->set_volume(volume);
    }
}

void SoundPlayer::SetSfxVolume(float volume) {
    for (const auto& [handle, source] : sfxLoops) {
        source->set_volume(volume);
    }
}

void SoundPlayer::PlayClip(const engine::Ref<engine::AudioClip>& clip, std::function<void()> onDone,
                           float delay) {
    PlayClipOnFreeSource(clip, std::move(onDone), VolumeOfChannel(false), delay);
}

int32_t SoundPlayer::PlayLoop(const engine::Ref<engine::AudioClip>& clip, bool fadeIn, int32_t channel) {
    const float volume = VolumeOfChannel(channel != 0);
    const engine::Ref<engine::AudioSource> source = GetFreeSource();
    source->set_clip(clip);
    source->set_loop(true);
    source->Play();
    if (fadeIn) {
        // The saved volume is handed over as the target of the ramp, which itself begins at 0.
        StartCoroutine(FadeVolume(source, true, {}, 1.0f, volume));
    } else {
        source->set_volume(volume);
    }
    ++loopCounter;
    (channel == 1 ? musicLoops : sfxLoops)[loopCounter] = source;
    return loopCounter;
}

void SoundPlayer::StopLoop(int32_t handle, bool fadeOut, float seconds) {
    // Handles come from one counter, so one that is not an effects loop is either a music loop or
    // unknown.
    const bool music = !sfxLoops.contains(handle);
    if (music && !musicLoops.contains(handle)) {
        return;
    }
    const engine::Ref<engine::AudioSource> source = music ? musicLoops[handle] : sfxLoops[handle];
    if (fadeOut) {
        // The callback holds the handle, not the source, so the loop stays listed during the fade
        // and `FreeLoop` looks it up again at the end.
        StartCoroutine(FadeVolume(
            source, false, [this, handle] { FreeLoop(handle); }, seconds, VolumeOfChannel(music)));
    } else {
        FreeLoop(handle);
    }
}

int32_t SoundPlayer::PlayLoopFor(const engine::Ref<engine::AudioClip>& clip, bool fade, float seconds) {
    const int32_t handle = PlayLoop(clip, fade, 0);
    // With `fade` and 5 seconds, the fade-in covers the first second and the fade-out runs from
    // about second 5 to 6.
    StartCoroutine(StopLoopAfter(handle, fade, seconds));
    return handle;
}

void SoundPlayer::PlayClipDelayed(const engine::Ref<engine::AudioClip>& clip, bool fade, float loopSeconds,
                                  float delay) {
    StartCoroutine(LoopAfter(clip, fade, loopSeconds, delay));
}

engine::Routine SoundPlayer::StopLoopAfter(int32_t handle, bool fade, float seconds) {
    co_yield engine::WaitForSeconds(seconds);
    // If the loop was stopped and freed during the wait, its handle is unknown by now and this
    // does nothing.
    StopLoop(handle, fade, 1.0f);
}

engine::Routine SoundPlayer::LoopAfter(engine::Ref<engine::AudioClip> clip, bool fade, float loopSeconds,
                                       float delay) {
    co_yield engine::WaitForSeconds(delay);
    // The handle is dropped, so the caller of `PlayClipDelayed` gets no means to stop this loop by
    // handle.
    PlayLoopFor(clip, fade, loopSeconds);
}

void SoundPlayer::FreeLoop(int32_t handle) {
    auto& loops = sfxLoops.contains(handle) ? sfxLoops : musicLoops;
    const auto found = loops.find(handle);
    // Two stops of one loop can both reach this point; the second finds no entry and must not
    // touch the source, which may already play something else.
    if (found == loops.end()) {
        return;
    }
    // Copied before the erase, which destroys the map's own reference.
    const engine::Ref<engine::AudioSource> source = found->second;
    loops.erase(found);
    if (source) {
        source->Stop();
        source->set_enabled(false);
    }
}

engine::Ref<engine::AudioSource> SoundPlayer::GetFreeSource() {
    for (const engine::Ref<engine::AudioSource>& source : GetComponents<engine::AudioSource>()) {
        if (!source->get_enabled()) {
            Prepare(source, pitch);
            // A source that was faded out still holds volume 0 and would otherwise start silent.
            source->set_volume(1.0f);
            return source;
        }
    }
    // Added sources are not removed here, so the pool grows to the largest number in use at once.
    const engine::Ref<engine::AudioSource> added = get_gameObject()->AddComponent<engine::AudioSource>();
    Prepare(added, pitch);
    return added;
}

void SoundPlayer::PlayClipOnFreeSource(const engine::Ref<engine::AudioClip>& clip,
                                       std::function<void()> onDone, float volume, float delay) {
    engine::CheckNotNull(clip, "clip");
    const engine::Ref<engine::AudioSource> source = GetFreeSource();
    source->set_clip(clip);
    source->set_volume(volume);
    if (delay != 0.0f) {
        source->PlayDelayed(delay);
    } else {
        source->Play();
    }
    // The wait covers the delay too: 0.5 s of delay and a 2 s clip free the source after 2.5 s.
    StartCoroutine(ReleaseAfter(source, std::move(onDone), delay + clip->get_length()));
}

engine::Routine SoundPlayer::ReleaseAfter(engine::Ref<engine::AudioSource> source,
                                          std::function<void()> onDone, float seconds) {
    co_yield engine::WaitForSeconds(seconds);
    // The source may be gone after the wait; `onDone` runs all the same, so callers waiting on it
    // are not left hanging.
    if (source) {
        source->Stop();
        source->set_enabled(false);
    }
    if (onDone) {
        onDone();
    }
}

engine::Routine SoundPlayer::FadeVolume(engine::Ref<engine::AudioSource> source, bool fadeIn,
                                        std::function<void()> onDone, float seconds, float volume) {
    const float from = fadeIn ? 0.0f : volume;
    const float to = fadeIn ? volume : 0.0f;
    // A duration of 0 skips the loop and its division. Fading in to 0.6 over 1 s gives 0.3 at half
    // a second.
    for (float elapsed = 0.0f; elapsed < seconds; elapsed += engine::Time::get_fixedDeltaTime()) {
        if (source) {
            source->set_volume(engine::Mathf::Lerp(from, to, elapsed / seconds));
        }
        co_yield engine::WaitForFixedUpdate();
    }
    // The loop ends without setting the exact target, so it is set here, before `onDone` can free
    // the source.
    if (source) {
        source->set_volume(to);
    }
    if (onDone) {
        onDone();
    }
}

}  // namespace game
