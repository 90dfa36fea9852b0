// The flag behaviour's owner.
#include "game/characters/CharacterStateFlags.h"

#include "game/characters/Character.h"

namespace game {

void CharacterStateFlags::Reflect(engine::Reflector<CharacterStateFlags>& v) {
    v.runtimeField("owner", &CharacterStateFlags::owner);
}

}  // namespace game
