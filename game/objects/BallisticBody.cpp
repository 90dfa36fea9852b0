// The ballistic body's placement.
#include "game/objects/BallisticBody.h"

#include "engine/object/Transform.h"

namespace game {

void BallisticBody::Reflect(engine::Reflector<BallisticBody>& v) {
    v.field("FacingLeft", &BallisticBody::FacingLeft);
}

void BallisticBody::SetPosition(const engine::Vector3& p) {
    get_transform()->set_position(p);
    Position = FixInt3::FromVector3(p);
    PreviousPosition = Position;
}

}  // namespace game
