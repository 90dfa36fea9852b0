// The move-restriction state's fields.
#include "game/objects/MoveRestrictionState.h"

#include "game/characters/Character.h"

namespace game {

void MoveRestrictionState::Reflect(engine::Reflector<MoveRestrictionState>& v) {
    v.field("moves", &MoveRestrictionState::moves).runtimeField("owner", &MoveRestrictionState::owner);
}

}  // namespace game
