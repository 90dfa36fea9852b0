// The offset follower's frame step.
#include "game/core/OffsetFollower.h"

#include "engine/base/Exception.h"
#include "engine/math/Matrix4x4.h"
#include "engine/object/Transform.h"

namespace game {

// Places its object each frame at a point given in the target's local space, reading the target
// afresh every time.
void OffsetFollower::Reflect(engine::Reflector<OffsetFollower>& v) {
    v.field("target", &OffsetFollower::target)
        .field("offset", &OffsetFollower::offset)
        .field("copyRotation", &OffsetFollower::copyRotation);
}

void OffsetFollower::Update() {
    engine::CheckNotNull(target, "OffsetFollower.target");
    const engine::Ref<engine::Transform> transform = get_transform();
    // With an unrotated target at (10, 0, 0) of scale 2, offset (1, 0, 0) lands at (12, 0, 0).
    transform->set_position(target->get_localToWorldMatrix().MultiplyPoint(offset));
    if (copyRotation) {
        transform->set_rotation(target->get_rotation());
    }
}

}  // namespace game
