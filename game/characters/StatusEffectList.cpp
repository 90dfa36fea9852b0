// The status list: adding, clearing and copying effects, and the regeneration tick.
#include "game/characters/StatusEffectList.h"

#include <utility>

#include "engine/base/Exception.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"

namespace game {

// Keeps a character's active effects together with the totals they produce, and heals the owner at
// intervals. Effects write the totals when added, clearing undoes them, and copying replays codes
// and values through the same adding path. The regeneration tick reads only its amount, interval
// and timer, never the effects.
StatusEffectList::StatusEffectList(engine::Ref<Character> listOwner) : owner(std::move(listOwner)) {}

void StatusEffectList::AddEffect(int32_t typeCode, float value) {
    std::unique_ptr<StatModifier> effect = StatModifier::Create(typeCode, *this, value);
    if (!effect) {
        return;
    }
    effect->Apply();
    effects.push_back(std::move(effect));
}

void StatusEffectList::Clear() {
    // Removal has to run before the totals are zeroed, because it subtracts from them: a speed
    // bonus of 0.2 removed after zeroing would refresh the owner with -0.2.
    for (const std::unique_ptr<StatModifier>& effect : effects) {
        effect->Remove();
    }
    effects.clear();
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

void StatusEffectList::CopyFrom(const StatusEffectList& other) {
    // Read before clearing: the source may be this list.
    std::vector<std::pair<int32_t, float>> copied;
    copied.reserve(other.effects.size());
    for (const std::unique_ptr<StatModifier>& effect : other.effects) {
        copied.emplace_back(effect->typeCode, effect->value);
    }
    Clear();
    for (const auto& [typeCode, value] : copied) {
        AddEffect(typeCode, value);
    }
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
    // Time beyond the interval is dropped, and the timer restarts even at full health. With an
    // interval of 1 and steps of 0.4, the heal comes on the third step and the extra 0.2 is lost.
    regenTimer = 0.0f;
}

}  // namespace game
