// LevelManager: loads levels behind the loading screens; here, the loaded stage the clock visits.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "game/levels/StageController.h"

namespace game {

/// A permanent component of the game scene; `Instance` is set when it wakes.
class LevelManager : public engine::MonoBehaviour {
    ENGINE_TYPE(LevelManager, engine::MonoBehaviour, "Levels.LevelManager")

public:
    static engine::Ref<LevelManager> Instance;

    /// The stage of the loaded level; null while no level is loaded.
    engine::Ref<StageController> currentStage;
    /// Set while a level load runs.
    bool isLoading = false;

    static void Reflect(engine::Reflector<LevelManager>& v);

    void Awake() override;
};

}  // namespace game
