// TargetFlagCondition: holds while the target's character is hit-turn locked.
#pragma once

#include "game/characters/ai/BehaviourCondition.h"

namespace game {

class TargetFlagCondition : public BehaviourCondition {
    ENGINE_TYPE(TargetFlagCondition, BehaviourCondition, "Characters.TargetFlagCondition")

public:
    /// The target's `Character.get_HitTurnLock`; a target without a character raises.
    bool Check(const engine::Ref<engine::GameObject>& owner,
               const engine::Ref<engine::GameObject>& target) override;
};

}  // namespace game
