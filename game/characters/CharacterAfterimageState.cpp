// The afterimage behaviour's owner.
#include "game/characters/CharacterAfterimageState.h"

#include "game/characters/Character.h"

namespace game {

void CharacterAfterimageState::Reflect(engine::Reflector<CharacterAfterimageState>& v) {
    v.runtimeField("owner", &CharacterAfterimageState::owner);
}

}  // namespace game
