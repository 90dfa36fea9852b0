// AlignedCondition: holds while the unit and its target stand almost in one vertical line.
#pragma once

#include "game/characters/ai/BehaviourCondition.h"

namespace game {

class AlignedCondition : public BehaviourCondition {
    ENGINE_TYPE(AlignedCondition, BehaviourCondition, "Characters.AlignedCondition")

public:
    float tolerance = 0.2f;

    static void Reflect(engine::Reflector<AlignedCondition>& v);

    /// |owner x - target x| < `tolerance` (transform positions; exactly `tolerance` apart fails).
    bool Check(const engine::Ref<engine::GameObject>& owner,
               const engine::Ref<engine::GameObject>& target) override;
};

}  // namespace game
