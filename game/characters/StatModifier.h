// StatModifier: one coded bonus of a character's status list (codes 0..13) and the subclass of each code.
#pragma once

#include <cstdint>
#include <memory>

namespace game {

class StatusEffectList;

/// Made only by `StatusEffectList::AddEffect`, which applies it once and keeps it until the list is
/// cleared; removing takes back exactly what applying added (only codes 5 and 6 take anything back).
/// Codes 0, 1 and 12 need the `Vitals` in the owner's children, code 6 the owner's
/// `AnimatorSpeedModifiers`. Main thread only.
class StatModifier {
public:
    /// The highest code the list creates; 13 names the inert kind, which it never makes.
    static constexpr int32_t kLastCreatedCode = 12;

    StatModifier(StatusEffectList& owningList, float modifierValue, int32_t code)
        : list(&owningList), value(modifierValue), typeCode(code) {}
    virtual ~StatModifier() = default;
    StatModifier(const StatModifier&) = delete;
    StatModifier& operator=(const StatModifier&) = delete;

    /// The modifier of `typeCode` over `owningList`; null for a code outside 0..12.
    static std::unique_ptr<StatModifier> Create(int32_t code, StatusEffectList& owningList,
                                                float modifierValue);

    StatusEffectList* list;
    float value;
    int32_t typeCode;

    virtual void Apply() = 0;
    virtual void Remove() {}
};

/// Code 0: raises the maximum health without filling it.
class MaxHealthModifier final : public StatModifier {
public:
    MaxHealthModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 0) {}
    void Apply() override;
};

/// Code 1: raises the maximum energy without filling it.
class MaxEnergyModifier final : public StatModifier {
public:
    MaxEnergyModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 1) {}
    void Apply() override;
};

/// Code 2: health healed per regeneration interval.
class RegenModifier final : public StatModifier {
public:
    RegenModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 2) {}
    void Apply() override;
};

/// Code 3: loot drop chance.
class DropChanceModifier final : public StatModifier {
public:
    DropChanceModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 3) {}
    void Apply() override;
};

/// Code 4: energy gained from hits, taken and dealt.
class EnergyGainModifier final : public StatModifier {
public:
    EnergyGainModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 4) {}
    void Apply() override;
};

/// Code 5: walking speed.
class MoveSpeedModifier final : public StatModifier {
public:
    MoveSpeedModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 5) {}
    void Apply() override;
    void Remove() override;
};

/// Code 6: the animator's base speed.
class AnimationSpeedModifier final : public StatModifier {
public:
    AnimationSpeedModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 6) {}
    void Apply() override;
    void Remove() override;
};

/// Code 7: damage of the character's attacks.
class DamageModifier final : public StatModifier {
public:
    DamageModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 7) {}
    void Apply() override;
};

/// Code 8: the armour limit; every one sets the armour regeneration bonus to `secondValue`.
class ArmorModifier final : public StatModifier {
public:
    ArmorModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 8) {}
    float secondValue = 1.0f;
    void Apply() override;
};

/// Code 9: the special-attack reach; the newest one replaces the bonus.
class ReachModifier final : public StatModifier {
public:
    ReachModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 9) {}
    void Apply() override;
};

/// Code 10: bounces of the characters this one launches (the value truncated toward zero).
class BounceModifier final : public StatModifier {
public:
    BounceModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 10) {}
    void Apply() override;
};

/// Code 11: relative reduction of the escape cost.
class EscapeCostModifier final : public StatModifier {
public:
    EscapeCostModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 11) {}
    void Apply() override;
};

/// Code 12: health and energy filled at once; the value is not used.
class FullRestoreModifier final : public StatModifier {
public:
    FullRestoreModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 12) {}
    void Apply() override;
};

/// Code 13: does nothing (the list never creates it).
class InertModifier final : public StatModifier {
public:
    InertModifier(StatusEffectList& owningList, float modifierValue)
        : StatModifier(owningList, modifierValue, 13) {}
    void Apply() override {}
};

}  // namespace game
