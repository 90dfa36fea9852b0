// Registers the data subsystem's component types.
#include "game/data/DataTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/data/GameDatabase.h"
#include "game/data/PlayStatsTracker.h"
#include "game/data/SaveManager.h"

namespace game {

// Enters the database, play statistics and save manager components in the engine's type registry,
// under which content can name them.
void RegisterDataTypes() {
    engine::TypeRegistry::Register<GameDatabase>();
    engine::TypeRegistry::Register<PlayStatsTracker>();
    engine::TypeRegistry::Register<SaveManager>();
}

}  // namespace game
