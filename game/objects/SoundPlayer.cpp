// The engine-audio sound player's singleton and volume pushes.
#include "game/objects/SoundPlayer.h"

#include "game/core/SceneInstance.h"

namespace game {

engine::Ref<SoundPlayer> SoundPlayer::Instance;

void SoundPlayer::Reflect(engine::Reflector<SoundPlayer>& v) {
    v.field("musicSource", &SoundPlayer::musicSource);
}

void SoundPlayer::Awake() {
    PublishInstance(Instance, this, "game.SoundPlayer");
    sfxLoops.clear();
    musicLoops.clear();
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

}  // namespace game
