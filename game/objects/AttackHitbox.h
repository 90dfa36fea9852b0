// AttackHitbox: the hit box of an attack; here, the marker whose collider a character's reset switches
// off and the rule of which objects may hurt one another.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Sits on an object with the attack's trigger collider.
class AttackHitbox : public engine::MonoBehaviour {
    ENGINE_TYPE(AttackHitbox, engine::MonoBehaviour, "Objects.AttackHitbox")

public:
    /// True when a hit of `a` on `b` is ignored: players and allies never hurt each other, and objects of
    /// one tag never hurt each other, except two different players while the versus flag (the game root's
    /// mode flag B) is set.
    static bool IsFriendly(const engine::Ref<engine::GameObject>& a,
                           const engine::Ref<engine::GameObject>& b);
};

}  // namespace game
