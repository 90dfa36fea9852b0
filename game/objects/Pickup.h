// Pickup: an item on the ground that a player character takes; here, taking it.
#pragma once

#include <cstdint>

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Needs a `Collider2D` on its object: a character takes it while its body overlaps that collider.
class Pickup : public engine::MonoBehaviour {
    ENGINE_TYPE(Pickup, engine::MonoBehaviour, "Objects.Pickup")

public:
    /// 0 heal, 1 energy, 2 power-up, 3 record item, 4 reward effect; others are taken without effect.
    int32_t kind = 0;
    /// Health, energy or power-up seconds of kinds 0 to 2.
    float amount = 0.0f;
    /// At rest on the ground: only then can it be taken.
    bool landed = false;
    bool collected = false;

    static void Reflect(engine::Reflector<Pickup>& v);

    /// Takes the pickup for `collector` (its object and children): nothing unless it is active, landed and
    /// not yet taken; then its effect, and it leaves play.
    virtual void Collect(const engine::Ref<engine::GameObject>& collector);
    /// Taken (or retired): out of play through the spawn registry, or the pool without a spawn tag.
    void PlayCollected();
};

}  // namespace game
