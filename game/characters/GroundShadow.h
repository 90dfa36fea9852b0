// GroundShadow: the small component every character carries that entrances and joins switch off while
// the character is not yet in play.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Toggled through `Character::SetComponentEnabled`; the character itself keeps ticking meanwhile.
class GroundShadow : public engine::MonoBehaviour {
    ENGINE_TYPE(GroundShadow, engine::MonoBehaviour, "Characters.GroundShadow")
};

}  // namespace game
