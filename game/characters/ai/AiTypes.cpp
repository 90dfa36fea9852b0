// Registers the unit AI's component types.
#include "game/characters/ai/AiTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/characters/ai/AlignedCondition.h"
#include "game/characters/ai/BehaviourCondition.h"
#include "game/characters/ai/BehaviourController.h"
#include "game/characters/ai/EnergyCondition.h"
#include "game/characters/ai/SelfBusyCondition.h"
#include "game/characters/ai/SpawnCountCondition.h"
#include "game/characters/ai/TargetFlagCondition.h"
#include "game/characters/ai/VisibleEnemyCountCondition.h"

namespace game {

// Makes the behaviour controller and the condition components known to the engine's type registry,
// one Register call per type. The base BehaviourCondition goes in ahead of the concrete
// conditions. A new condition class needs its own line here before content can name it.
void RegisterAiTypes() {
    engine::TypeRegistry::Register<BehaviourController>();
    engine::TypeRegistry::Register<BehaviourCondition>();
    engine::TypeRegistry::Register<SpawnCountCondition>();
    engine::TypeRegistry::Register<VisibleEnemyCountCondition>();
    engine::TypeRegistry::Register<EnergyCondition>();
    engine::TypeRegistry::Register<AlignedCondition>();
    engine::TypeRegistry::Register<TargetFlagCondition>();
    engine::TypeRegistry::Register<SelfBusyCondition>();
}

}  // namespace game
