// The middleware sound player's singleton and volume pushes.
#include "game/objects/FmodSoundPlayer.h"

#include "game/core/SceneInstance.h"

namespace game {

engine::Ref<FmodSoundPlayer> FmodSoundPlayer::Instance;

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

void FmodSoundPlayer::SetMusicVolume(float volume) {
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
