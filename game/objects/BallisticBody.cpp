// The ballistic body's facing and placement.
#include "game/objects/BallisticBody.h"

#include "engine/math/Quaternion.h"
#include "engine/object/Transform.h"

namespace game {

// Turns a body to match its facing and, if asked, its velocity, and places it in both float and
// fixed-point form. Setting the velocity alone does not turn it; UpdateRotation must run
// afterwards.
void BallisticBody::Reflect(engine::Reflector<BallisticBody>& v) {
    v.field("Velocity", &BallisticBody::Velocity)
        .field("AlignToVelocity", &BallisticBody::AlignToVelocity)
        .field("FacingLeft", &BallisticBody::FacingLeft);
}

void BallisticBody::set_FacingLeft(bool value) {
    FacingLeft = value;
    UpdateRotation();
}

void BallisticBody::UpdateRotation() {
    const float yaw = FacingLeft ? 180.0f : 0.0f;
    if (!AlignToVelocity) {
        get_transform()->set_rotation(engine::Quaternion::Euler(0.0f, yaw, 0.0f));
        return;
    }
    // The squared length is compared, so a velocity of (0.3, 0) gives 0.09 and leaves the rotation
    // alone.
    if (Velocity.x * Velocity.x + Velocity.y * Velocity.y > 0.1f) {
        const float angle =
            engine::Quaternion::FromToRotation({1.0f, 0.0f, 0.0f}, {Velocity.x, Velocity.y, 0.0f})
                .get_eulerAngles()
                .z;
        get_transform()->set_rotation(engine::Quaternion::Euler(0.0f, yaw, angle));
    }
}

void BallisticBody::SetPosition(const engine::Vector3& p) {
    get_transform()->set_position(p);
    Position = FixInt3::FromVector3(p);
    // Equal positions keep the jump from looking like movement between two ticks.
    PreviousPosition = Position;
}

}  // namespace game
