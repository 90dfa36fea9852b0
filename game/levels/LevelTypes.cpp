// Registers the level subsystem's component types.
#include "game/levels/LevelTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelPreviewCamera.h"
#include "game/levels/LevelPreviewManager.h"
#include "game/levels/LevelScriptRunner.h"
#include "game/levels/LevelStats.h"
#include "game/levels/SequenceDirector.h"
#include "game/levels/StageController.h"
#include "game/levels/TriggerBase.h"
#include "game/levels/WaveSpawner.h"

namespace game {

// Enters the level subsystem's component types in the engine's type registry, one call per type.
// Content refers to these types by name, so this has to run before such content is loaded, and a
// new component type that content should name needs its own line here.
void RegisterLevelTypes() {
    engine::TypeRegistry::Register<LevelManager>();
    engine::TypeRegistry::Register<StageController>();
    engine::TypeRegistry::Register<LevelPreviewManager>();
    engine::TypeRegistry::Register<LevelPreviewCamera>();
    engine::TypeRegistry::Register<LevelScriptRunner>();
    engine::TypeRegistry::Register<WaveSpawner>();
    engine::TypeRegistry::Register<LevelStats>();
    engine::TypeRegistry::Register<SequenceDirector>();
    engine::TypeRegistry::Register<TriggerBase>();
}

}  // namespace game
