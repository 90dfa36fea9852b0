// The alignment condition.
#include "game/characters/ai/AlignedCondition.h"

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"

namespace game {

// Compares the horizontal positions of unit and target and ignores height and depth. With a
// tolerance of 0.2, a gap of 0.15 on either side passes; a tolerance of 0 can never hold, even at
// equal x.
void AlignedCondition::Reflect(engine::Reflector<AlignedCondition>& v) {
    v.field("tolerance", &AlignedCondition::tolerance);
}

bool AlignedCondition::Check(const engine::Ref<engine::GameObject>& owner,
                             const engine::Ref<engine::GameObject>& target) {
    engine::CheckNotNull(owner, "owner");
    engine::CheckNotNull(target, "target");
    const float dx = owner->get_transform()->get_position().x - target->get_transform()->get_position().x;
    return engine::Mathf::Abs(dx) < tolerance;
}

}  // namespace game
