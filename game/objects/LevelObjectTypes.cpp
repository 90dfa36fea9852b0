// Registers the level-object subsystem's component types.
#include "game/objects/LevelObjectTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/objects/BallisticBody.h"
#include "game/objects/CameraController.h"
#include "game/objects/CameraShake.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/SoundPlayer.h"
#include "game/objects/ThresholdCounter.h"
#include "game/objects/UiEffectSpawner.h"

namespace game {

void RegisterLevelObjectTypes() {
    engine::TypeRegistry::Register<BallisticBody>();
    engine::TypeRegistry::Register<CameraController>();
    engine::TypeRegistry::Register<CameraShake>();
    engine::TypeRegistry::Register<FmodSoundPlayer>();
    engine::TypeRegistry::Register<SoundPlayer>();
    engine::TypeRegistry::Register<ThresholdCounter>();
    engine::TypeRegistry::Register<UiEffectSpawner>();
}

}  // namespace game
