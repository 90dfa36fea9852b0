// StageController: the stage of a loaded level, the root of its objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"

namespace game {

class StageController : public engine::MonoBehaviour {
    ENGINE_TYPE(StageController, engine::MonoBehaviour, "Levels.StageController")

public:
    /// The level name of the stage.
    std::string levelName;
    /// Where the players enter the level.
    std::vector<engine::Ref<engine::Transform>> spawnPoints;
    /// The level's view rectangle is `boundsMin`..`boundsMax` instead of the camera's; characters also
    /// keep their x inside it.
    bool useStoredViewBounds = false;
    /// Every character clamps its x, y and z into `boundsMin`..`boundsMax` (the boxed arena).
    bool keepCharactersInBounds = false;
    engine::Vector3 boundsMin;
    engine::Vector3 boundsMax;

    static void Reflect(engine::Reflector<StageController>& v);

    /// Where player `index` enters: spawn point [index mod count]; (0, 0, 0) without spawn points or for a
    /// negative index.
    engine::Vector3 GetPlayerSpawnPosition(int32_t index) const;
};

}  // namespace game
