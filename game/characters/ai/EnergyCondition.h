// EnergyCondition: holds while the unit has the energy a move costs.
#pragma once

#include "game/characters/ai/BehaviourCondition.h"

namespace game {

class EnergyCondition : public BehaviourCondition {
    ENGINE_TYPE(EnergyCondition, BehaviourCondition, "Characters.EnergyCondition")

public:
    float cost = 40.0f;

    static void Reflect(engine::Reflector<EnergyCondition>& v);

    /// The owner's `Vitals` (an active one on it or below) has at least `cost` energy.
    bool Check(const engine::Ref<engine::GameObject>& owner,
               const engine::Ref<engine::GameObject>& target) override;
};

}  // namespace game
