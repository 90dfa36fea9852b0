// StatusEffectList: a character's totals of stat bonuses and its health regeneration; here, the totals,
// the regeneration tick and clearing.
#pragma once

#include <cstdint>

#include "engine/object/Ref.h"

namespace game {

class Character;

/// Owned by its character (made in its `Awake`). Main thread only.
class StatusEffectList {
public:
    explicit StatusEffectList(engine::Ref<Character> listOwner);

    engine::Ref<Character> owner;
    float maxHealthBonus = 0.0f;
    float maxEnergyBonus = 0.0f;
    float regenAmount = 0.0f;
    float dropChanceBonus = 0.0f;
    float energyGainBonus = 0.0f;
    /// Relative walking-speed bonus.
    float speedBonus = 0.0f;
    float animationSpeedBonus = 0.0f;
    float damageBonus = 0.0f;
    float armorMaxBonus = 0.0f;
    float armorRegenBonus = 0.0f;
    float specialRangeBonus = 0.0f;
    int32_t bonusBounces = 0;
    float escapeCostReduction = 0.0f;
    /// Seconds between regeneration heals.
    float regenInterval = 1.0f;
    /// Seconds accumulated toward the next heal.
    float regenTimer = 0.0f;

    /// Every bonus back to 0 (the regeneration interval and timer stay).
    void Clear();
    /// Regeneration over `scaledSeconds` (slow-motion scaled): once `regenInterval` has accumulated, heals
    /// the owner's vitals by `regenAmount` when below full health, and restarts the timer. Nothing while
    /// `regenAmount` is 0 or less.
    void Tick(float scaledSeconds);
};

}  // namespace game
