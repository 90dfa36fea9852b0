// The level manager's singleton.
#include "game/levels/LevelManager.h"

#include "game/core/SceneInstance.h"

namespace game {

engine::Ref<LevelManager> LevelManager::Instance;

void LevelManager::Reflect(engine::Reflector<LevelManager>& v) {
    v.runtimeField("currentStage", &LevelManager::currentStage)
        .runtimeField("isLoading", &LevelManager::isLoading);
}

void LevelManager::Awake() {
    PublishInstance(Instance, this, "game.LevelManager");
}

}  // namespace game
