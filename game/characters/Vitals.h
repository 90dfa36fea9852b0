// Vitals: what a fighting object can lose (health, energy, guard, armour, boost) and the one damage path.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {
class Animator;
}

namespace game {

class AfterimageTrail;
class Character;
class GameRoot;
class HudPanel;

/// On a character's object or one of its children (the hurtbox), or on a plain object, which then skips
/// every step that needs a character. Every hit enters through `ReceiveHit`; every change a player can
/// see is pushed to the HUD (and the stage's health music). Regeneration and the boost drain run on the
/// tick clock; the only random draw (the initial guard) takes the seeded generator. The object needs a
/// `BoxCollider2D`. Main thread only.
class Vitals : public engine::MonoBehaviour {
    ENGINE_TYPE(Vitals, engine::MonoBehaviour, "Characters.Vitals")

public:
    static constexpr float DefaultMaxEnergy = 200.0f;
    static constexpr float ModeBMaxEnergy = 120.0f;
    static constexpr float ModeBHealthFactor = 0.8f;

    /// Sent with the damage (a float) to the character (or the object's spawn tag), then the hit-by
    /// message with the attacker, then, on a death, the death message from the spawn tag.
    static constexpr const char* kDamageMessage = "OnDamaged";
    static constexpr const char* kHitByMessage = "OnHitBy";
    static constexpr const char* kDeathMessage = "OnKilled";
    /// The main camera's trigger when a player is hurt.
    static constexpr const char* kPlayerHurtTrigger = "PlayerHurt";

    float Health = 0.0f;
    float MaxHealth = 100.0f;
    float Energy = 0.0f;
    float MaxEnergy = 200.0f;
    float AttackerEnergyPerDamage = 0.8f;
    float VictimEnergyPerDamage = 0.5f;
    float BaseMaxHealth = 0.0f;
    float BaseMaxEnergy = 0.0f;
    /// Hits do everything except lower health.
    bool Invulnerable = false;
    /// A player's hit makes the HUD's enemy bar track this object's character.
    bool ShowsEnemyHealthBar = false;
    bool SlowMotionOnDeath = false;
    /// Extra damage fraction added by the attack hit boxes marked for it.
    float ExtraDamageFactor = 0.0f;
    float GuardRegenRate = 0.0f;
    float GuardMax = 0.0f;
    /// A hit is blocked while the guard stays above 0.
    float Guard = 0.0f;
    bool GuardRegenEnabled = false;
    float ArmorRegenRate = 0.0f;
    /// Regeneration stops here (plus the status bonus).
    float ArmorMax = 0.0f;
    float Armor = 0.0f;
    /// While set, hits do not stagger (hit kind 4).
    bool ArmorActive = false;
    bool BoostActive = false;
    float BoostAnimationSpeed = 1.3f;
    engine::Ref<AfterimageTrail> Trail;
    engine::Ref<engine::Animator> Animator;
    engine::Vector2 SavedColliderSize;
    engine::Vector2 SavedColliderOffset;
    float DeathLaunchSeconds = 0.1f;
    engine::AnimationCurve DeathCurveX = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, -2.0f);
    engine::AnimationCurve DeathCurveY = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    /// Hits never stagger and never run the character's hit reaction.
    bool SuperArmor = false;
    /// The death launch follows the facing before the hit instead of the push direction.
    bool DeathDirectionFromFacing = false;
    /// Damage to a non-player is multiplied by this once per additional player (0: no scaling).
    float CoopDamageFactor = 0.0f;
    float RestoreFraction = 0.0f;
    float ReviveFraction = 0.2f;
    std::string ObjectKey;
    bool Initialized = false;
    bool Dead = false;

    static void Reflect(engine::Reflector<Vitals>& v);

    // Lifecycle.
    /// The bases and maxima (mode B shrinks both), full health and no energy, the animator and trail,
    /// the collider's size; the HUD is refreshed on the next tick.
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Once until `ResetVitals`: the initial guard drawn from [0, GuardMax], then `OnInitialized`.
    void Init();
    /// Ends a boost, restores the collider, forgets the initialisation and the death.
    void ResetVitals();
    /// Maxima back to their bases, full health, no energy; `Init` runs on the next tick.
    void RestoreDefaults();
    /// The boost drain and the armour and guard regeneration, slow-motion scaled.
    void OnTick(float seconds);

    // Queries.
    float get_Health() const noexcept { return Health; }
    float get_Energy() const noexcept { return Energy; }
    float get_MaxEnergy() const noexcept { return MaxEnergy; }
    float get_BaseMaxHealth() const noexcept { return BaseMaxHealth; }
    float get_BaseMaxEnergy() const noexcept { return BaseMaxEnergy; }
    bool get_IsBoostActive() const noexcept { return BoostActive; }
    bool get_IsArmorActive() const noexcept { return ArmorActive; }
    /// Health / MaxHealth; 0 for a zero maximum, so range tests fail and the HUD gets a number.
    float GetHealthFraction() const noexcept { return MaxHealth == 0.0f ? 0.0f : Health / MaxHealth; }
    bool HasEnergy(float cost) const noexcept { return cost <= Energy; }
    /// Whether the guard stays above 0 after `amount`.
    bool GuardHolds(float amount) const noexcept { return Guard - amount > 0.0f; }
    /// With a character: neither invulnerable nor dead; without one: not `Dead`.
    bool CanBeHit() const;

    // Changes; each shows its values on a player's HUD.
    /// Health = value clamped to [0, MaxHealth].
    void SetHealth(float value);
    /// Health = min(Health + amount, MaxHealth) (no lower clamp).
    void Heal(float amount);
    /// Energy = value clamped to [0, MaxEnergy].
    void SetEnergy(float value);
    /// Energy = (Energy + amount) clamped to [0, MaxEnergy].
    void AddEnergy(float amount);
    /// False, changing nothing, when `cost` exceeds the energy; else spends it.
    bool TrySpendEnergy(float cost);
    void SetMaxHealth(bool fill, float max);
    void SetMaxEnergy(bool fill, float max);
    /// Guard = max(Guard - amount, 0); whether it is still above 0.
    bool ReduceGuard(float amount);
    void EnableGuardRegen() noexcept { GuardRegenEnabled = true; }
    void DisableGuard() noexcept {
        Guard = 0.0f;
        GuardRegenEnabled = false;
    }
    /// Heals `RestoreFraction` of the maximum; nothing for a registered player.
    void RestoreHealthFraction();
    /// Full health or `ReviveFraction` of it, and alive again.
    void Revive(bool full);
    /// Ends a boost, no health, dead, without the death sequence.
    void KillSilently();
    /// For a registered player: health and energy to its HUD widgets, then the stage's health music.
    void RefreshHud();

    // Hits and death.
    /// The only damage entry: scales the damage (level scripts, game mode, co-op), picks the push
    /// direction, lowers health, spends armour, then `TakeDamage`. Nothing while it cannot be hit.
    void ReceiveHit(const engine::Ref<engine::GameObject>& attacker, bool directionFromPosition,
                    int32_t hitKind, int32_t bounces, const engine::AnimationCurve& curveX,
                    const engine::AnimationCurve& curveY, float knockX, float knockY, float curveSeconds,
                    float damage);
    /// Applies a hit `ReceiveHit` resolved: reaction, flash, shake, messages, energy for both sides, HUD,
    /// meter, statistics, and the death at zero health.
    void TakeDamage(const engine::Ref<engine::GameObject>& attacker, bool pushRight, int32_t hitKind,
                    int32_t bounces, const engine::AnimationCurve& curveX,
                    const engine::AnimationCurve& curveY, float knockX, float knockY, float curveSeconds,
                    float damage, float newHealth);
    /// A blocked hit: the block reaction toward the attacker, no damage.
    void ReactToAttacker(const engine::Ref<engine::GameObject>& attacker, bool directionFromPosition);
    /// Once: the boost ends, the character's death reaction, no health, the death message, statistics and
    /// the kill report.
    void Die(bool pushRight, bool facingLeftBefore);

    // Boost.
    virtual void OnInitialized() {}
    /// Shake, speed factor, trail and the boost mix; nothing while a boost runs.
    virtual void StartBoost();
    /// Takes back what `StartBoost` did; nothing unless a boost runs.
    virtual void EndBoost();

    /// The character in the attacker's parents; else, with `throughSpawnTag`, the one under the owner tag
    /// of the attacker's spawner (a projectile counts for who fired it); else null.
    static engine::Ref<Character> FindAttackerCharacter(const engine::Ref<engine::GameObject>& attacker,
                                                        bool throughSpawnTag);
    /// The boost mix plays while any registered player boosts.
    static void UpdateBoostSnapshot();

private:
    void PlayBlockFeedback(const engine::Ref<engine::GameObject>& attacker, bool pushRight);
    /// The push direction of a hit: from the positions, or from the attacking character's facing.
    bool PushesRight(const engine::Ref<engine::GameObject>& attacker, bool directionFromPosition) const;
    /// The registered player's slot id of this object; -1 for a non-player.
    int32_t PlayerIndex() const;
    /// The stage's health music, when a stage is loaded.
    static void UpdateStageMusic();
    static GameRoot& Root();
    /// The panel manager's HUD (both required).
    static HudPanel& Hud();
};

}  // namespace game
