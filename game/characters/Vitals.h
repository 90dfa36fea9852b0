// Vitals: what a fighting object can lose; here, health and energy with their bounds, the guard's
// regeneration switch, the boost and dead flags and the HUD refresh.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

/// On a character's object or one of its children (the hurtbox), or on a plain object.
class Vitals : public engine::MonoBehaviour {
    ENGINE_TYPE(Vitals, engine::MonoBehaviour, "Characters.Vitals")

public:
    static constexpr float DefaultMaxEnergy = 200.0f;
    static constexpr float ModeBMaxEnergy = 120.0f;
    static constexpr float ModeBHealthFactor = 0.8f;

    float Health = 0.0f;
    float MaxHealth = 100.0f;
    float Energy = 0.0f;
    float MaxEnergy = 200.0f;
    float BaseMaxHealth = 0.0f;
    float BaseMaxEnergy = 0.0f;
    /// Guard regenerates only while set.
    bool GuardRegenEnabled = false;
    bool BoostActive = false;
    /// The object has died (or was killed silently).
    bool Dead = false;

    static void Reflect(engine::Reflector<Vitals>& v);

    /// The bases and maxima (mode B shrinks both), full health and no energy.
    void Awake() override;

    float get_Health() const noexcept { return Health; }
    float get_Energy() const noexcept { return Energy; }
    float get_MaxEnergy() const noexcept { return MaxEnergy; }
    bool get_IsBoostActive() const noexcept { return BoostActive; }
    /// True when `cost` <= Energy.
    bool HasEnergy(float cost) const noexcept { return cost <= Energy; }
    void EnableGuardRegen() noexcept { GuardRegenEnabled = true; }
    /// Health / MaxHealth (not finite for a zero maximum).
    float GetHealthFraction() const noexcept { return Health / MaxHealth; }
    /// Health = value clamped to [0, MaxHealth].
    void SetHealth(float value);
    /// Health = min(Health + amount, MaxHealth).
    void Heal(float amount);
    /// Energy = value clamped to [0, MaxEnergy].
    void SetEnergy(float value);
    /// For a registered player: health and energy to that player's HUD widgets.
    void RefreshHud();
};

}  // namespace game
