// FixedVelocityMover: moves its object at a constant velocity on the tick clock, in fixed point.
#pragma once

#include <string>

#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "game/core/FixInt2.h"
#include "game/core/FixInt3.h"

namespace game {

/// Placed by level content. The simulated position is taken from the transform once at start; from then
/// on every tick overwrites the transform with it. Each tick moves by velocity x step / 1000 per axis
/// (32-bit, truncating toward zero), step being the tick's milliseconds times the slow-motion factor.
class FixedVelocityMover : public engine::MonoBehaviour {
    ENGINE_TYPE(FixedVelocityMover, engine::MonoBehaviour, "Characters.FixedVelocityMover")

public:
    /// World units per second; a change takes effect on the next tick.
    engine::Vector2 velocity;
    FixInt2 velocityFixed;
    std::string objectKey;
    FixInt3 position;

    static void Reflect(engine::Reflector<FixedVelocityMover>& v);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    /// The tick handler (the tick length is not read).
    void Tick(float seconds);
};

}  // namespace game
