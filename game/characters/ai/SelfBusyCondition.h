// SelfBusyCondition: holds while the unit's own character is busy.
#pragma once

#include "game/characters/ai/BehaviourCondition.h"

namespace game {

class SelfBusyCondition : public BehaviourCondition {
    ENGINE_TYPE(SelfBusyCondition, BehaviourCondition, "Characters.SelfBusyCondition")

public:
    /// The owner's `Character.get_IsBusy`; an owner without a character raises.
    bool Check(const engine::Ref<engine::GameObject>& owner,
               const engine::Ref<engine::GameObject>& target) override;
};

}  // namespace game
