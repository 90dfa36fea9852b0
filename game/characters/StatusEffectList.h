// StatusEffectList: a character's applied stat modifiers, the bonus totals they write and the health
// regeneration.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object/Ref.h"
#include "game/characters/StatModifier.h"

namespace game {

class Character;

/// Owned by its character (made in its `Awake`). Effects have no duration: each stays until the whole
/// list is cleared. Main thread only.
class StatusEffectList {
public:
    explicit StatusEffectList(engine::Ref<Character> listOwner);
    StatusEffectList(const StatusEffectList&) = delete;
    StatusEffectList& operator=(const StatusEffectList&) = delete;

    engine::Ref<Character> owner;
    /// Applied modifiers, in the order added.
    std::vector<std::unique_ptr<StatModifier>> effects;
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

    /// Creates the modifier of `typeCode` (0..12), applies it and appends it; other codes do nothing.
    void AddEffect(int32_t typeCode, float value);
    /// Takes back every effect in order, empties the list and sets every bonus to 0 (the regeneration
    /// interval and timer stay).
    void Clear();
    /// This list becomes a copy of `other`'s effects (applied again, in order); copying a list onto
    /// itself keeps its effects.
    void CopyFrom(const StatusEffectList& other);
    /// Regeneration over `scaledSeconds` (slow-motion scaled): once `regenInterval` has accumulated, heals
    /// the owner's vitals by `regenAmount` when below full health, and restarts the timer. Nothing while
    /// `regenAmount` is 0 or less.
    void Tick(float scaledSeconds);
};

}  // namespace game
