// Registers the input subsystem's component types.
#include "game/input/InputTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/input/PlayerSlotManager.h"

namespace game {

void RegisterInputTypes() {
    engine::TypeRegistry::Register<PlayerSlotManager>();
}

}  // namespace game
