// StageController: the stage of a loaded level, the root of its objects.
#pragma once

#include <string>

#include "engine/object/MonoBehaviour.h"

namespace game {

class StageController : public engine::MonoBehaviour {
    ENGINE_TYPE(StageController, engine::MonoBehaviour, "Levels.StageController")

public:
    /// The level name of the stage.
    std::string levelName;

    static void Reflect(engine::Reflector<StageController>& v);
};

}  // namespace game
