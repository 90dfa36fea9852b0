// Registers the character subsystem's component types.
#include "game/characters/CharacterTypes.h"

#include "engine/object/TypeRegistry.h"
#include "game/characters/Character.h"

namespace game {

void RegisterCharacterTypes() {
    engine::TypeRegistry::Register<Character>();
}

}  // namespace game
