// The middleware sound player's singleton, volume pushes and one-shots.
#include "game/objects/FmodSoundPlayer.h"

#include "engine/base/Exception.h"
#include "game/core/SceneInstance.h"
#include "game/data/SaveManager.h"
#include "platform/soundkit/EventDescription.h"
#include "platform/soundkit/RuntimeManager.h"

namespace game {

// Plays sound events and passes volume changes on to the music and the running loops. One-shots
// are created, set up, started and released within a single call, while music and loops are held
// in members so later calls can reach them.
engine::Ref<FmodSoundPlayer> FmodSoundPlayer::Instance;

void FmodSoundPlayer::Reflect(engine::Reflector<FmodSoundPlayer>& v) {
    v.field("switchEventPath", &FmodSoundPlayer::switchEventPath);
}

void FmodSoundPlayer::Awake() {
    PublishInstance(Instance, this, "game.FmodSoundPlayer");
    sfxLoops.clear();
    musicLoops.clear();
}

void FmodSoundPlayer::SetMusicParameter(std::string_view name, float value) {
    if (music) {
        music->setParameterValue(name, value);
    }
}

void FmodSoundPlayer::PlayOneShotAt(std::string_view eventPath, const engine::Vector3& position,
                                    std::string_view parameterName, float parameterValue) {
    if (eventPath.empty()) {
        return;
    }
    soundkit::EventInstance instance = soundkit::RuntimeManager::CreateInstance(eventPath);
    soundkit::EventDescription description;
    bool oneshot = false;
    // The second query runs only if the first succeeded, because it needs the description filled
    // in.
    const bool known = instance.getDescription(description) == soundkit::Result::Ok &&
                       description.isOneshot(oneshot) == soundkit::Result::Ok;
    // An event that is not a one-shot is not started, since no handle is kept here to stop it
    // later.
    if (known && oneshot) {
        bool is3D = false;
        if (description.is3D(is3D) == soundkit::Result::Ok && is3D) {
            soundkit::Attributes3D at;
            at.position = position;
            instance.set3DAttributes(at);
        }
        if (!parameterName.empty()) {
            instance.setParameterValue(parameterName, parameterValue);
        }
        engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
        // The volume is read once at the start; SetSfxVolume reaches only the held loops.
        instance.setVolume(SaveManager::Instance->get_SfxVolume());
        instance.start();
    }
    // Runs on both paths, so an instance that was not started is released too.
    instance.release();
}

void FmodSoundPlayer::SetMusicVolume(float volume) {
    // Without music the music loops are left unchanged as well.
    if (!music) {
        return;
    }
    music->setVolume(volume);
    for (auto& [handle, loop] : musicLoops) {
        loop.setVolume(volume);
    }
}

void FmodSoundPlayer::SetSfxVolume(float volume) {
    for (auto& [handle, loop] : sfxLoops) {
        loop.setVolume(volume);
    }
}

}  // namespace game
