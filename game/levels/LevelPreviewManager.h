// LevelPreviewManager: the loaded level previews, which the simulation visits each tick.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Scene.h"
#include "game/levels/LevelPreviewCamera.h"

namespace game {

/// One loaded preview.
struct PreviewLevelInst {
    std::string levelName;
    engine::Ref<LevelPreviewCamera> previewLevel;
    engine::Scene scene;
};

/// A permanent component of the game scene; `Instance` is set when it wakes.
class LevelPreviewManager : public engine::MonoBehaviour {
    ENGINE_TYPE(LevelPreviewManager, engine::MonoBehaviour, "Levels.LevelPreviewManager")

public:
    static engine::Ref<LevelPreviewManager> Instance;

    /// Loaded previews in load order.
    std::vector<PreviewLevelInst> previews;

    void Awake() override;
    /// Calls `action` with each loaded preview's camera component, in load order.
    void ForEachPreview(const std::function<void(const engine::Ref<LevelPreviewCamera>&)>& action) const;
};

}  // namespace game
