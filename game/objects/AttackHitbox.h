// AttackHitbox: the hit box of an attack; here, the marker whose collider a character's reset switches off.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Sits on an object with the attack's trigger collider.
class AttackHitbox : public engine::MonoBehaviour {
    ENGINE_TYPE(AttackHitbox, engine::MonoBehaviour, "Objects.AttackHitbox")
};

}  // namespace game
