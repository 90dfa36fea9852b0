// The damage path: scaling and resolving a hit, applying it to both sides, the blocked hit and the death.
#include <algorithm>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/object/Variant.h"
#include "engine/render/Camera.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SlowMotionController.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/data/GameDatabase.h"
#include "game/data/KillReport.h"
#include "game/data/PlayStatsTracker.h"
#include "game/data/SaveManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelStats.h"
#include "game/levels/StageController.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/CameraShake.h"
#include "game/objects/SpriteFlash.h"
#include "game/objects/ThresholdCounter.h"
#include "game/online/SocialService.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

namespace {

// Carries a hit from its arrival to a possible death. ReceiveHit settles the final damage, the
// push direction, health and armour, and hands the results to TakeDamage, which plays reactions,
// sends messages, grants energy, updates HUD and statistics, and calls Die once health is 0.
// TakeDamage therefore expects a signed knockX and a finished health value. A blocked hit takes
// the separate way through ReactToAttacker, and guard is not read on either way, so the caller
// decides which one applies. FindAttackerCharacter tells both ways whom to credit.
PlayStatsTracker& Stats() {
    engine::CheckNotNull(PlayStatsTracker::Instance, "PlayStatsTracker.Instance");
    return *PlayStatsTracker::Instance;
}

/// The factor of the save's game mode; the stored mode is clamped into the table, an empty table adds
/// nothing.
float ModeDamageFactor() {
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    SaveManager& save = *SaveManager::Instance;
    const std::vector<float>& factors = save.ModeDamageFactors;
    // Tested first because an empty table would make the upper bound -1, and std::clamp is
    // undefined when its upper bound lies below the lower one.
    if (factors.empty()) {
        return 0.0f;
    }
    // With three factors the last index is 2, so a stored mode of 7 reads entry 2 and a mode of -1
    // reads entry 0.
    const int32_t last = static_cast<int32_t>(factors.size()) - 1;
    return factors[static_cast<size_t>(std::clamp(save.GetModeIndex(), 0, last))];
}

// A character without an afterimage counts as having no running trail.
bool TrailRuns(const Character& character) {
    return character.afterimage && character.afterimage->get_TrailEnabled();
}

engine::Ref<SpawnTag> TagIn(const engine::Ref<engine::GameObject>& object) {
    return object ? object->GetComponentInParent<SpawnTag>() : engine::Ref<SpawnTag>();
}

}  // namespace

// Null is a normal result, for instance for a hazard that belongs to no character, so callers test
// it.
engine::Ref<Character> Vitals::FindAttackerCharacter(const engine::Ref<engine::GameObject>& attacker,
                                                     bool throughSpawnTag) {
    if (const engine::Ref<Character> character = Character::FromGameObject(attacker)) {
        return character;
    }
    if (!throughSpawnTag) {
        return nullptr;
    }
    // The registry is needed only from here on; a direct hit by a character works without it.
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    const engine::Ref<SpawnTag> owner = SpawnRegistry::Instance->FindOwnerTag(attacker);
    return owner ? owner->GetComponentInChildren<Character>() : engine::Ref<Character>();
}

bool Vitals::PushesRight(const engine::Ref<engine::GameObject>& attacker, bool directionFromPosition) const {
    engine::CheckNotNull(attacker, "attacker");
    const float myX = get_transform()->get_position().x;
    const float attackerX = attacker->get_transform()->get_position().x;
    if (!directionFromPosition) {
        // The spawn tag is left out on purpose of this lookup, so an attacker without a character
        // of its own falls through to the positions below, whichever way its owner faces.
        if (const engine::Ref<Character> character = FindAttackerCharacter(attacker, false)) {
            return !character->get_FacingLeft();
        }
    }
    // An object at x 5 hit from x 3 is pushed right. Equal positions give false, a push to the
    // left.
    return myX - attackerX > 0.0f;
}

void Vitals::ReceiveHit(const engine::Ref<engine::GameObject>& attacker, bool directionFromPosition,
                        int32_t hitKind, int32_t bounces, const engine::AnimationCurve& curveX,
                        const engine::AnimationCurve& curveY, float knockX, float knockY, float curveSeconds,
                        float damage) {
    if (!CanBeHit()) {
        return;
    }
    const GameRoot& root = Root();
    // In a net session the damage is used as it arrives, without mode or co-op scaling.
    if (!root.inNetSession) {
        if (PlayerIndex() != -1) {
            if (root.activeScript) {
                // Players are untouchable during scripted sequences.
                damage = 0.0f;
            } else if (!root.modeFlagA && !root.modeFlagB && !root.modeFlagC) {
                // The factor is a surcharge, not a multiplier: 0.5 turns 10 into 15, and 0 leaves
                // it at 10. The three mode flags each switch it off.
                damage += damage * ModeDamageFactor();
            }
            // Keeps a strongly negative factor from turning the hit into healing.
            damage = engine::Mathf::Max(0.0f, damage);
        } else if (const int32_t players = root.get_MaxPlayerCount();
                   players >= 2 && CoopDamageFactor != 0.0f) {
            // Starting at 1 leaves the first player out: with three players and a factor of 1.5,
            // damage of 10 becomes 10 * 1.5 * 1.5 = 22.5.
            for (int32_t i = 1; i < players; ++i) {
                damage *= CoopDamageFactor;
            }
        }
    }

    const bool pushRight = PushesRight(attacker, directionFromPosition);
    // The incoming knockX describes a push to the right and is mirrored here, once, before
    // TakeDamage passes it on.
    if (!pushRight) {
        knockX = -knockX;
    }
    // Damage itself is not zeroed for an invulnerable object, so armour, messages, energy and
    // statistics still work with the full amount.
    if (!Invulnerable) {
        Health = engine::Mathf::Max(Health - damage, 0.0f);
    }
    bool armoured = false;
    if (ArmorActive) {
        // Armour does not shield health; the same damage is taken from both.
        Armor -= damage;
        // Armour of 5 hit for 20 breaks and this hit staggers normally. Armour of 20 hit for 20
        // ends at exactly 0, which still counts as holding for this hit.
        if (Armor < 0.0f) {
            Armor = 0.0f;
            ArmorActive = false;
        } else {
            armoured = true;
        }
    }
    if (SuperArmor || armoured || BoostActive) {
        hitKind = 4;
    }
    TakeDamage(attacker, pushRight, hitKind, bounces, curveX, curveY, knockX, knockY, curveSeconds, damage,
               Health);
}

void Vitals::TakeDamage(const engine::Ref<engine::GameObject>& attacker, bool pushRight, int32_t hitKind,
                        int32_t bounces, const engine::AnimationCurve& curveX,
                        const engine::AnimationCurve& curveY, float knockX, float knockY, float curveSeconds,
                        float damage, float newHealth) {
    const engine::Ref<Character> character = Character::FromGameObject(get_gameObject());
    // Read before HitReaction, which may turn the character; Die needs the facing from before the
    // hit.
    const bool facingLeftBefore = character && character->get_FacingLeft();
    if (!SuperArmor && character) {
        character->HitReaction(pushRight, hitKind, bounces, knockX, knockY, curveSeconds, curveX, curveY);
    }

    // The search starts at the character because the vitals may sit on a child, from which the
    // sprite could not be found downwards.
    const engine::Ref<engine::GameObject> flashRoot =
        character ? character->get_gameObject() : get_gameObject();
    if (const engine::Ref<SpriteFlash> flash = flashRoot->GetComponentInChildren<SpriteFlash>()) {
        flash->Flash(engine::Color::white, 0.15f);
    }
    if (character && character->bodyObject) {
        if (const engine::Ref<CameraShake> shake = character->bodyObject->GetComponent<CameraShake>()) {
            shake->Shake(0.1f, 0.1f);
        }
    }

    const engine::Ref<engine::Component> receivers =
        character ? engine::Ref<engine::Component>(character)
                  : engine::Ref<engine::Component>(GetComponentInParent<SpawnTag>());
    // An object with neither a character nor a spawn tag above it gets no messages, but the rest
    // of the hit still applies.
    if (receivers) {
        const engine::Variant damageArgument[] = {engine::Variant(damage)};
        CommonUtils::BroadcastRecursiveFrom(receivers, kDamageMessage, damageArgument);
        const engine::Variant attackerArgument[] = {engine::Variant(attacker)};
        CommonUtils::BroadcastRecursiveFrom(receivers, kHitByMessage, attackerArgument);
    }

    // Written after the broadcasts, so a health change made by one of their handlers is replaced
    // by the value ReceiveHit resolved.
    Health = newHealth;
    // A boosting victim gains nothing, so taking hits cannot prolong a boost.
    if (!BoostActive) {
        const float gain = VictimEnergyPerDamage * damage;
        const float bonus = character ? character->get_StatusEffects().energyGainBonus : 0.0f;
        // Damage of 20 at 0.5 per point gives 10, and a status bonus of 0.5 raises that to 15.
        // AddEnergy caps the result at MaxEnergy.
        AddEnergy(gain + gain * bonus);
    }

    // Spawn tags are followed here, unlike for the push direction, so the energy for a
    // projectile's hit goes to the character that fired it.
    const engine::Ref<Character> attackerCharacter = FindAttackerCharacter(attacker, true);
    if (attackerCharacter) {
        const engine::Ref<Vitals> attackerVitals =
            attackerCharacter->get_gameObject()->GetComponentInChildren<Vitals>();
        // An attacker whose boost or afterimage trail is running earns no energy.
        if (attackerVitals && !attackerVitals->BoostActive && !TrailRuns(*attackerCharacter)) {
            const float gain = AttackerEnergyPerDamage * damage;
            attackerVitals->AddEnergy(gain + gain * attackerCharacter->get_StatusEffects().energyGainBonus);
        }
    }

    GameRoot& root = Root();
    const int32_t index = PlayerIndex();
    if (index != -1) {
        HudPanel& hud = Hud();
        // ReceiveHit lowered health without telling the HUD, so the new value is shown here.
        hud.UpdateHealth(index, Health, MaxHealth);
        const engine::Ref<engine::Camera> camera = engine::Camera::get_main();
        // A hurt player requires a main camera with an Animator; hits on other objects do not
        // touch the camera.
        engine::CheckNotNull(camera, "Camera.main");
        const engine::Ref<engine::Animator> cameraAnimator = camera->GetComponent<engine::Animator>();
        engine::CheckNotNull(cameraAnimator, "main camera Animator");
        cameraAnimator->SetTrigger(kPlayerHurtTrigger);
        hud.UpdateResource(index, Energy, MaxEnergy);
        hud.PlayDamageFeedback(index);
        engine::CheckNotNull(ThresholdCounter::Instance, "ThresholdCounter.Instance");
        ThresholdCounter::Instance->OnPlayerDamaged();
        UpdateStageMusic();
    }
    // Only a character can be tracked by the enemy bar.
    if (attackerCharacter && character && ShowsEnemyHealthBar && root.ContainsPlayer(attackerCharacter)) {
        Hud().UpdateTrackedEnemyHealth(character, Health, MaxHealth);
    }
    if (index != -1) {
        const engine::Ref<SpawnTag> victimTag = TagIn(character->get_gameObject());
        const engine::Ref<SpawnTag> attackerTag = TagIn(attacker);
        // The damage is filed under the victim's spawn name and then the attacker's, after
        // scaling; if either tag is missing nothing is recorded.
        if (victimTag && attackerTag) {
            Stats().AddNestedValue(victimTag->spawnName, attackerTag->spawnName, damage);
        }
    }
    if (root.modeFlagB && index != -1) {
        // An attacker without a character stands for itself. The player test below then lets only
        // hits by registered players be recorded, so GetPlayerId is asked about a known one.
        const engine::Ref<engine::GameObject> hitter =
            attackerCharacter ? attackerCharacter->get_gameObject() : attacker;
        engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
        const engine::Ref<StageController> stage = LevelManager::Instance->currentStage;
        if (stage && root.ContainsPlayerObject(hitter)) {
            if (const engine::Ref<LevelStats> stats = stage->GetComponentInChildren<LevelStats>()) {
                stats->RecordHit(index, root.GetPlayerId(hitter));
            }
        }
    }
    // Tested last, so messages, energy, HUD and statistics of the fatal hit are done before the
    // death sequence begins.
    if (Health <= 0.0f) {
        Die(pushRight, facingLeftBefore);
    }
}

// Health, armour and guard stay as they are; any guard cost has to be taken by the caller through
// ReduceGuard.
void Vitals::ReactToAttacker(const engine::Ref<engine::GameObject>& attacker, bool directionFromPosition) {
    if (!CanBeHit()) {
        return;
    }
    PlayBlockFeedback(attacker, PushesRight(attacker, directionFromPosition));
}

void Vitals::PlayBlockFeedback(const engine::Ref<engine::GameObject>& attacker, bool pushRight) {
    const engine::Ref<Character> character = Character::FromGameObject(get_gameObject());
    // A boosting character shows no block reaction, but the enemy bar below may still switch to
    // it.
    if (character && !BoostActive) {
        character->BlockReaction(pushRight);
    }
    const engine::Ref<Character> attackerCharacter = FindAttackerCharacter(attacker, true);
    if (attackerCharacter && character && ShowsEnemyHealthBar && Root().ContainsPlayer(attackerCharacter)) {
        Hud().UpdateTrackedEnemyHealth(character, Health, MaxHealth);
    }
}

void Vitals::Die(bool pushRight, bool facingLeftBefore) {
    if (Dead) {
        return;
    }
    // Ended before the death reaction, while the character can still have its speed and trail put
    // back.
    EndBoost();
    if (const engine::Ref<Character> character = Character::FromGameObject(get_gameObject())) {
        // With DeathDirectionFromFacing a character that faced left passes true, the same value as
        // a push to the right, so it is launched backwards.
        character->OnDeath(DeathCurveX, DeathCurveY, DeathDirectionFromFacing ? facingLeftBefore : pushRight,
                           DeathLaunchSeconds);
    }
    Health = 0.0f;
    const engine::Ref<SpawnTag> tag = GetComponentInParent<SpawnTag>();
    // The tag is kept for the statistics below; an object without one dies with no message, count
    // or report.
    if (tag) {
        CommonUtils::BroadcastRecursiveFrom(tag, kDeathMessage, CommonUtils::noArgs);
    }
    if (SlowMotionOnDeath) {
        const engine::Ref<SlowMotionController> slowMotion = ObjectUtil::GetSlowMotionFor(get_gameObject());
        engine::CheckNotNull(slowMotion, "SlowMotionController");
        slowMotion->Push(2.0f, 0.2f);
    }
    if (tag) {
        Stats().IncrementCounter(tag->spawnName);
        engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
        const int32_t code = GameDatabase::Instance->GetRecord5Code(tag->spawnName);
        // Spawn names that carry the no-report code are counted above but unlock nothing, and the
        // social service is not required for them.
        if (code != GameDatabase::kNoReportCode) {
            engine::CheckNotNull(SocialService::Instance, "SocialService.Instance");
            // The enumerator's name serves as the achievement's identifier, so renaming a
            // KillReport value changes what is unlocked.
            SocialService::Instance->UnlockAchievement(engine::EnumName(static_cast<KillReport>(code)));
        }
    }
    // Set at the very end, so handlers of the death message still see Dead as false.
    Dead = true;
}

}  // namespace game
