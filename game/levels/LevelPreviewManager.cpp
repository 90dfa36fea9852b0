// The preview list and its walk.
#include "game/levels/LevelPreviewManager.h"

#include "game/core/SceneInstance.h"

namespace game {

// Keeps the shared list of loaded previews, emptied on waking, and walks it for callers.
engine::Ref<LevelPreviewManager> LevelPreviewManager::Instance;

void LevelPreviewManager::Awake() {
    PublishInstance(Instance, this, "game.LevelPreviewManager");
    previews.clear();
}

void LevelPreviewManager::ForEachPreview(
    const std::function<void(const engine::Ref<LevelPreviewCamera>&)>& action) const {
    // The walk uses a copy, so `action` may add or remove previews without invalidating the loop.
    const std::vector<PreviewLevelInst> loaded = previews;
    for (const PreviewLevelInst& preview : loaded) {
        action(preview.previewLevel);
    }
}

}  // namespace game
