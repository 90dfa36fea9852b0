// LevelPreviewCamera: the component at the root of an additive preview level.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Objects inside a preview level find it as the nearest one among their parents.
class LevelPreviewCamera : public engine::MonoBehaviour {
    ENGINE_TYPE(LevelPreviewCamera, engine::MonoBehaviour, "Levels.LevelPreviewCamera")
};

}  // namespace game
