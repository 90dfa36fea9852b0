// The energy condition.
#include "game/characters/ai/EnergyCondition.h"

#include "engine/base/Exception.h"
#include "game/characters/Vitals.h"

namespace game {

// Gates a behaviour on its unit's energy. `Reflect` binds the threshold to its data field, and
// `Check` looks `Vitals` up on each call, ignores the target and raises without an owner or
// `Vitals`.
void EnergyCondition::Reflect(engine::Reflector<EnergyCondition>& v) {
    v.field("cost", &EnergyCondition::cost);
}

bool EnergyCondition::Check(const engine::Ref<engine::GameObject>& owner,
                            const engine::Ref<engine::GameObject>&) {
    engine::CheckNotNull(owner, "owner");
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    return vitals->HasEnergy(cost);
}

}  // namespace game
