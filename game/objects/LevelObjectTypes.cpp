// Registers the level-object subsystem's component types.
#include "game/objects/LevelObjectTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/objects/BallisticBody.h"
#include "game/objects/CameraController.h"
#include "game/objects/ThresholdCounter.h"

namespace game {

void RegisterLevelObjectTypes() {
    engine::TypeRegistry::Register<BallisticBody>();
    engine::TypeRegistry::Register<CameraController>();
    engine::TypeRegistry::Register<ThresholdCounter>();
}

}  // namespace game
