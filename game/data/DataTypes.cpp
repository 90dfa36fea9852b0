// Registers the data subsystem's component types.
#include "game/data/DataTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/data/GameDatabase.h"

namespace game {

void RegisterDataTypes() {
    engine::TypeRegistry::Register<GameDatabase>();
}

}  // namespace game
