// BallisticBody: the fixed-point body of thrown and falling level objects; here, facing, velocity and
// placement.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "game/core/FixInt3.h"

namespace game {

class BallisticBody : public engine::MonoBehaviour {
    ENGINE_TYPE(BallisticBody, engine::MonoBehaviour, "Objects.BallisticBody")

public:
    /// Units per second in the body's facing space (positive x points the way it faces).
    engine::Vector2 Velocity;
    /// The z rotation follows the velocity.
    bool AlignToVelocity = false;
    bool FacingLeft = false;
    FixInt3 PreviousPosition;
    FixInt3 Position;

    static void Reflect(engine::Reflector<BallisticBody>& v);

    bool get_FacingLeft() const noexcept { return FacingLeft; }
    /// Stores the flag and turns the body at once.
    void set_FacingLeft(bool value);
    /// Takes effect at the next tick.
    void SetVelocity(const engine::Vector2& value) noexcept { Velocity = value; }
    /// Yaw 180 when facing left, else 0; with `AlignToVelocity` and a velocity longer than about 0.3 the
    /// z angle follows it, without `AlignToVelocity` it is 0 (a slow aligned body keeps its rotation).
    void UpdateRotation();
    /// Places the body: the transform at `p`, both fixed-point positions at `p` in thousandths.
    void SetPosition(const engine::Vector3& p);
};

}  // namespace game
