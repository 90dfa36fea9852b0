// StageController: the stage of a loaded level, the root of its objects.
#pragma once

#include <string>

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

class StageController : public engine::MonoBehaviour {
    ENGINE_TYPE(StageController, engine::MonoBehaviour, "Levels.StageController")

public:
    /// The level name of the stage.
    std::string levelName;
    /// The level's view rectangle is `boundsMin`..`boundsMax` instead of the camera's.
    bool useStoredViewBounds = false;
    engine::Vector3 boundsMin;
    engine::Vector3 boundsMax;

    static void Reflect(engine::Reflector<StageController>& v);
};

}  // namespace game
