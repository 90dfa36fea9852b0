// The status totals and the regeneration tick.
#include "game/characters/StatusEffectList.h"

#include <utility>

#include "engine/base/Exception.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"

namespace game {

StatusEffectList::StatusEffectList(engine::Ref<Character> listOwner) : owner(std::move(listOwner)) {}

void StatusEffectList::Clear() {
    maxHealthBonus = 0.0f;
    maxEnergyBonus = 0.0f;
    regenAmount = 0.0f;
    dropChanceBonus = 0.0f;
    energyGainBonus = 0.0f;
    speedBonus = 0.0f;
    animationSpeedBonus = 0.0f;
    damageBonus = 0.0f;
    armorMaxBonus = 0.0f;
    armorRegenBonus = 0.0f;
    specialRangeBonus = 0.0f;
    bonusBounces = 0;
    escapeCostReduction = 0.0f;
}

void StatusEffectList::Tick(float scaledSeconds) {
    if (regenAmount <= 0.0f) {
        return;
    }
    regenTimer += scaledSeconds;
    if (regenTimer < regenInterval) {
        return;
    }
    engine::CheckNotNull(owner, "StatusEffectList.owner");
    const engine::Ref<Vitals> vitals = owner->get_gameObject()->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    if (vitals->GetHealthFraction() < 1.0f) {
        vitals->Heal(regenAmount);
    }
    regenTimer = 0.0f;
}

}  // namespace game
