// The level manager's singleton and its group lookups.
#include "game/levels/LevelManager.h"

#include "game/core/SceneInstance.h"

namespace game {

engine::Ref<LevelManager> LevelManager::Instance;

void LevelManager::Reflect(engine::Reflector<LevelManager>& v) {
    v.runtimeField("currentStage", &LevelManager::currentStage)
        .runtimeField("isLoading", &LevelManager::isLoading)
        .field("groups", &LevelManager::groups);
}

void LevelManager::Awake() {
    PublishInstance(Instance, this, "game.LevelManager");
}

bool LevelManager::IsLastLevelOfGroup(std::string_view levelName) const {
    if (levelName.empty()) {
        return false;
    }
    for (const LevelGroup& group : groups) {
        if (!group.levelNames.empty() && group.levelNames.back() == levelName) {
            return true;
        }
    }
    return false;
}

}  // namespace game
