// The coded stat modifiers: which total each code writes, and what codes 5 and 6 take back.
#include "game/characters/StatModifier.h"

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"

namespace game {

namespace {

// Turns numeric effect codes into objects that write their value into the bonus totals of a status
// list. The list calls the factory, then applies the result once; most kinds only change a total,
// while some also push the change into the owner's vitals, animator speeds or walking speed. The
// helpers here find those components at the time of the call, and each checks its result for null
// before dereferencing it.
Character& Owner(const StatusEffectList& list) {
    engine::CheckNotNull(list.owner, "StatusEffectList.owner");
    return *list.owner;
}

Vitals& OwnerVitals(const StatusEffectList& list) {
    const engine::Ref<Vitals> vitals = Owner(list).get_gameObject()->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    return *vitals;
}

AnimatorSpeedModifiers& OwnerSpeeds(const StatusEffectList& list) {
    const engine::Ref<AnimatorSpeedModifiers> speeds = Owner(list).GetComponent<AnimatorSpeedModifiers>();
    engine::CheckNotNull(speeds, "AnimatorSpeedModifiers");
    return *speeds;
}

}  // namespace

// Each subclass passes its own code to the base constructor, and that number must match the case
// here: a list copy re-creates effects from the stored code, so a mismatch would turn one kind
// into another.
std::unique_ptr<StatModifier> StatModifier::Create(int32_t code, StatusEffectList& owningList,
                                                   float modifierValue) {
    switch (code) {
        case 0:
            return std::make_unique<MaxHealthModifier>(owningList, modifierValue);
        case 1:
            return std::make_unique<MaxEnergyModifier>(owningList, modifierValue);
        case 2:
            return std::make_unique<RegenModifier>(owningList, modifierValue);
        case 3:
            return std::make_unique<DropChanceModifier>(owningList, modifierValue);
        case 4:
            return std::make_unique<EnergyGainModifier>(owningList, modifierValue);
        case 5:
            return std::make_unique<MoveSpeedModifier>(owningList, modifierValue);
        case 6:
            return std::make_unique<AnimationSpeedModifier>(owningList, modifierValue);
        case 7:
            return std::make_unique<DamageModifier>(owningList, modifierValue);
        case 8:
            return std::make_unique<ArmorModifier>(owningList, modifierValue);
        case 9:
            return std::make_unique<ReachModifier>(owningList, modifierValue);
        case 10:
            return std::make_unique<BounceModifier>(owningList, modifierValue);
        case 11:
            return std::make_unique<EscapeCostModifier>(owningList, modifierValue);
        case 12:
            return std::make_unique<FullRestoreModifier>(owningList, modifierValue);
        default:
            return nullptr;
    }
}

void MaxHealthModifier::Apply() {
    list->maxHealthBonus += value;
    Vitals& vitals = OwnerVitals(*list);
    // The maximum is rebuilt from the base value and the whole total, so stacked bonuses do not
    // count twice. With a base of 100, bonuses of 10 and 20 give 110 and then 130.
    vitals.SetMaxHealth(false, vitals.get_BaseMaxHealth() + list->maxHealthBonus);
}

void MaxEnergyModifier::Apply() {
    list->maxEnergyBonus += value;
    Vitals& vitals = OwnerVitals(*list);
    vitals.SetMaxEnergy(false, vitals.get_BaseMaxEnergy() + list->maxEnergyBonus);
}

void RegenModifier::Apply() {
    list->regenAmount += value;
}

void DropChanceModifier::Apply() {
    list->dropChanceBonus += value;
}

void EnergyGainModifier::Apply() {
    list->energyGainBonus += value;
}

void MoveSpeedModifier::Apply() {
    // The total changes before the refresh, so a recalculation that reads it finds the new value.
    list->speedBonus += value;
    Owner(*list).RefreshSpeed();
}

void MoveSpeedModifier::Remove() {
    list->speedBonus -= value;
    Owner(*list).RefreshSpeed();
}

void AnimationSpeedModifier::Apply() {
    list->animationSpeedBonus += value;
    // The bonus lives in two places, the list's total and the animator's base speed. Whatever is
    // added here has to be taken off in Remove with the same value, or the base speed would drift.
    OwnerSpeeds(*list).AddToBaseSpeed(value);
    Owner(*list).RefreshSpeed();
}

void AnimationSpeedModifier::Remove() {
    list->animationSpeedBonus -= value;
    OwnerSpeeds(*list).AddToBaseSpeed(-value);
    Owner(*list).RefreshSpeed();
}

void DamageModifier::Apply() {
    list->damageBonus += value;
}

void ArmorModifier::Apply() {
    list->armorMaxBonus += value;
    // The limit adds up but the regeneration bonus is assigned: values 5 and 10 leave a limit
    // bonus of 15, with regeneration at the last modifier's second value.
    list->armorRegenBonus = secondValue;
}

void ReachModifier::Apply() {
    list->specialRangeBonus = value;
}

void BounceModifier::Apply() {
    // Each value is truncated before it is added, so two modifiers of 1.5 give 2 bounces, not 3.
    list->bonusBounces = engine::WrapAdd(list->bonusBounces, engine::TruncToInt32(value));
}

void EscapeCostModifier::Apply() {
    list->escapeCostReduction += value;
}

void FullRestoreModifier::Apply() {
    Vitals& vitals = OwnerVitals(*list);
    // The maximum is read at this moment, so health bonuses applied earlier in the list already
    // count toward the amount healed.
    vitals.Heal(vitals.MaxHealth);
    vitals.AddEnergy(vitals.MaxEnergy);
}

}  // namespace game
