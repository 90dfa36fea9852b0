// The slow-motion state's fields.
#include "game/objects/SlowMotionState.h"

#include "game/characters/Character.h"

namespace game {

// Describes the state's fields to the reflector, with the prefab as an ordinary field and the
// owner, flag and animator as runtime fields.
void SlowMotionState::Reflect(engine::Reflector<SlowMotionState>& v) {
    v.field("effectPrefab", &SlowMotionState::effectPrefab)
        .runtimeField("owner", &SlowMotionState::owner)
        .runtimeField("active", &SlowMotionState::active)
        .runtimeField("animator", &SlowMotionState::animator);
}

}  // namespace game
