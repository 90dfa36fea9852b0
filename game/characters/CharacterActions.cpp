// The character's actions: attacks, named moves, jump, ground action, escape, boost, pickups, the special
// attack on a nearby character, move blocking and transformation.
#include <algorithm>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/core/TickScheduler.h"
#include "game/data/GameDatabase.h"
#include "game/data/SaveManager.h"
#include "game/objects/AttackHitbox.h"
#include "game/objects/MoveRestrictionState.h"
#include "game/objects/Pickup.h"
#include "game/online/SocialService.h"

namespace game {

namespace {

/// Runs and clears a stored callback.
void RunStored(TickAction& callback) {
    if (callback) {
        // The slot is emptied before the call, so a callback that stores a new one in the same
        // slot keeps it, and one that re-enters the action is not run twice.
        const TickAction stored = std::move(callback);
        callback = TickAction();
        stored();
    }
}

// Searches the object and its children on every call and fails the check when there is none. The
// reference does not keep the component alive, so use it at once and don't store it.
Vitals& RequiredVitals(const Character& character) {
    const engine::Ref<Vitals> vitals = character.get_gameObject()->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    return *vitals;
}

bool IsRegisteredPlayer(const Character& character) {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    return GameRoot::Instance->ContainsPlayerObject(character.get_gameObject());
}

TickScheduler& Clock() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return *TickScheduler::Instance;
}

}  // namespace

// The lookup is told whether the character is airborne, so ask again after a jump or landing
// instead of keeping the answer.
bool Character::IsMoveMapped(std::string_view name) const {
    engine::CheckNotNull(animator, "Character.animator");
    const engine::Ref<engine::AnimatorOverrideController> moves =
        animator->get_runtimeAnimatorController().As<engine::AnimatorOverrideController>();
    return CommonUtils::IsClipOverridden(moves, name, !grounded);
}

// An unmapped trigger is dropped silently and callers are not told, so their other effects, such
// as running a callback or collecting a pickup, happen all the same.
void Character::PlayMoveTrigger(const std::string& trigger) {
    if (IsMoveMapped(trigger)) {
        animator->SetTrigger(trigger);
    }
}

// Replaces any callback still waiting. If the attack is refused, the callback stays stored and
// runs with the next primary attack that goes through, even one started by plain PrimaryAction.
void Character::PrimaryActionWithCallback(TickAction callback) {
    primaryCallback = std::move(callback);
    PrimaryAction();
}

void Character::PrimaryAction() {
    AttackAction(primaryCallback, queuedPrimaryAnimation, true);
}

void Character::SecondaryActionWithCallback(TickAction callback) {
    secondaryCallback = std::move(callback);
    SecondaryAction();
}

void Character::SecondaryAction() {
    AttackAction(secondaryCallback, queuedSecondaryAnimation, false);
}

// Shared path for both attacks; callback and queued refer to the character's own members, so
// clearing them here uses them up. Only the primary attack can become the special attack.
void Character::AttackAction(TickAction& callback, std::string& queued, bool primary) {
    if (attackLocked || dead || busy) {
        return;
    }
    // A pickup in reach takes the place of the attack. Returning before RunStored leaves the
    // callback and the queued animation for the next press.
    if (IsRegisteredPlayer(*this) && TryInteract()) {
        return;
    }
    RunStored(callback);
    // Read after the callback has run, so an animation queued by the callback plays in this same
    // attack. The name is used once and cleared even if its trigger is unmapped.
    if (!queued.empty()) {
        PlayMoveTrigger(queued);
        queued.clear();
        return;
    }
    if (primary) {
        PrimaryAttack();
    } else {
        PlayMoveTrigger(kSecondaryTrigger);
    }
}

void Character::PrimaryAttack() {
    if (IsRegisteredPlayer(*this)) {
        PlayerPrimaryAttack();
    } else {
        PlayMoveTrigger(kPrimaryTrigger);
    }
}

void Character::PlayerPrimaryAttack() {
    // The mapping test comes first, so a character without the special move skips the world
    // search.
    if (!IsMoveMapped(kSpecialTrigger) || !FindNearbyCharacters(nearbyCandidates)) {
        PlayMoveTrigger(kPrimaryTrigger);
        return;
    }
    const engine::Ref<Character> self(this);
    engine::Ref<Character> taken;
    for (const engine::Ref<Character>& candidate : nearbyCandidates) {
        if (!candidate || candidate == self || candidate->dead ||
            AttackHitbox::IsFriendly(get_gameObject(), candidate->get_gameObject())) {
            continue;
        }
        // Three ways to qualify: this character is powered up, which opens every remaining
        // candidate; the candidate is exposed; or the mode index is 2 with both mode flags off.
        bool open = powerUpActive || candidate->exposed;
        if (!open) {
            engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
            open = SaveManager::Instance->GetModeIndex() == 2 && !GameRoot::Instance->modeFlagA &&
                   !GameRoot::Instance->modeFlagB;
        }
        if (open) {
            // The first match in list order wins, which need not be the nearest.
            taken = candidate;
            break;
        }
    }
    if (!taken) {
        PlayMoveTrigger(kPrimaryTrigger);
        return;
    }
    SetFacing(taken->position.x > position.x, false);
    PlayMoveTrigger(kSpecialTrigger);
    engine::CheckNotNull(SocialService::Instance, "SocialService.Instance");
    SocialService::Instance->AddStat(1, 1);
    SocialService::Instance->OnStatsChanged();
}

// Fills list from a cache shared by all characters and rebuilt at most once per tick. Someone
// spawned after the rebuild is missing until the next tick. The result can include this character
// itself, so callers must skip it.
bool Character::FindNearbyCharacters(std::vector<engine::Ref<Character>>& list) {
    TickScheduler& clock = Clock();
    if (AllCharactersTick != clock.get_CurrentTick()) {
        // The cache outlives a world (tests start new ones at tick 0): the statics reset forgets it.
        static const bool registered = [] {
            engine::StaticsRegistry::Register("game.Character.AllCharacters", [] { ResetStaticState(); });
            return true;
        }();
        (void)registered;
        AllCharacters.clear();
        clock.ForEachWorldComponent<Character>(
            [](const engine::Ref<Character>& found) { AllCharacters.push_back(found); }, false);
        AllCharactersTick = clock.get_CurrentTick();
    }
    list.clear();
    // The status bonus widens only the horizontal reach: a range of 2 with a bonus of 0.5 reaches
    // 2.5 to either side, while the vertical reach stays as set.
    const int32_t rangeX = engine::WrapAdd(FixedMath::ToFixed(specialRange.x),
                                           FixedMath::ToFixed(get_StatusEffects().specialRangeBonus));
    const int32_t rangeY = FixedMath::ToFixed(specialRange.y);
    for (const engine::Ref<Character>& other : AllCharacters) {
        // Destroyed since the cache was built: nothing to measure.
        if (!other) {
            continue;
        }
        // Each axis is tested on its own, giving a box and not a circle, edges included. With
        // ranges 2 and 1, an offset of exactly (2, 1) is still inside.
        if (engine::WrapAbs(engine::WrapSub(position.x, other->position.x)) <= rangeX &&
            engine::WrapAbs(engine::WrapSub(position.y, other->position.y)) <= rangeY) {
            list.push_back(other);
        }
    }
    return !list.empty();
}

bool Character::TryInteract() {
    interactables.clear();
    // Pickups are gathered first and collected later, so Collect never runs in the middle of the
    // walk over the world's components.
    Clock().ForEachWorldComponent<Pickup>(
        [this](const engine::Ref<Pickup>& pickup) { interactables.push_back(pickup); }, false);
    for (const engine::Ref<engine::Component>& entry : interactables) {
        const engine::Ref<engine::Collider2D> area = entry->GetComponent<engine::Collider2D>();
        // Pickups without a collider are passed over, and one call collects a single pickup at
        // most.
        if (area && ObjectUtil::BoundsOverlap(area, bodyCollider)) {
            PlayMoveTrigger(kPickUpTrigger);
            entry.Cast<Pickup>()->Collect(get_gameObject());
            return true;
        }
    }
    return false;
}

void Character::PlayMoveWithCallback(const std::string& name, TickAction callback) {
    moveCallback = std::move(callback);
    PlayMove(name);
}

// Named moves ignore attackLocked, unlike the attacks. The refusals in the first test leave the
// stored callback waiting for a later move.
void Character::PlayMove(const std::string& name) {
    if (dead || busy || !IsMoveMapped(name) || IsMoveBlocked(name)) {
        return;
    }
    const bool player = IsRegisteredPlayer(*this);
    // With no pickup in reach, a player's pick-up move carries on below as an ordinary move, cost
    // included.
    if (name == kPickUpMoveName && player && TryInteract()) {
        return;
    }
    // The callback runs before the payment: a player who cannot pay has had it run all the same.
    RunStored(moveCallback);
    // Only registered players pay; for others the cost stays zero.
    float cost = 0.0f;
    if (player) {
        engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
        cost = GameDatabase::Instance->GetUnlockableCost(name);
    }
    if (!RequiredVitals(*this).TrySpendEnergy(cost)) {
        return;
    }
    // Must come before SetTrigger: it drops triggers still pending from earlier actions, and
    // afterwards it would wipe the new one too.
    ResetAnimatorTriggers();
    animator->SetTrigger(name);
}

void Character::GroundActionWithCallback(TickAction callback) {
    groundCallback = std::move(callback);
    GroundAction();
}

void Character::GroundAction() {
    if (dead || busy || movementLocked || attackLocked || !grounded) {
        return;
    }
    // Runs once the state checks pass, even when the ground trigger turns out to be unmapped.
    RunStored(groundCallback);
    PlayMoveTrigger(kGroundTrigger);
}

void Character::Jump() {
    if (jumpLocked || dead || busy) {
        return;
    }
    // Only the animator is told here; this method does not change position or speed.
    PlayMoveTrigger(kJumpTrigger);
}

void Character::FireExtraTrigger() {
    PlayMoveTrigger(kExtraTrigger);
}

float Character::EscapeCost() const {
    // The reduction is a fraction of the base cost: 40 with 0.25 gives 30. A reduction above 1
    // would turn the cost negative, so it is held at zero.
    return std::max(0.0f, escapeCost - escapeCost * get_StatusEffects().escapeCostReduction);
}

void Character::EscapeActionWithCallback(TickAction callback) {
    escapeCallback = std::move(callback);
    TryEscape();
}

bool Character::TryEscape() {
    // The reverse of the attack checks: escaping is possible only while busy.
    if (dead || !busy) {
        return false;
    }
    // Only compares, so the callback runs when the energy is there at this point; the payment
    // itself is made in Escape.
    if (RequiredVitals(*this).get_Energy() < EscapeCost()) {
        return false;
    }
    RunStored(escapeCallback);
    Escape();
    return true;
}

// Does not test dead or busy, so a direct caller must. Payment comes first, and a failed one
// leaves the tumble, attachment and animator untouched.
void Character::Escape() {
    if (!RequiredVitals(*this).TrySpendEnergy(EscapeCost())) {
        return;
    }
    StartAfterimage(1.0f);
    ResetAnimatorTriggers();
    if (tumbling) {
        EndTumble();
    }
    if (attached) {
        Detach(0.0f, 0.0f);
    }
    engine::CheckNotNull(animator, "Character.animator");
    animator->SetTrigger(kEscapeTrigger);
}

void Character::TryActivateBoost() {
    if (dead) {
        return;
    }
    const Vitals& vitals = RequiredVitals(*this);
    // Refusing while a boost is active keeps the player from paying again for one already running.
    // ActivateBoost does not repeat this test or the one for dead.
    if (vitals.get_IsBoostActive() || vitals.get_Energy() < boostCost) {
        return;
    }
    ActivateBoost();
}

void Character::ActivateBoost() {
    Vitals& vitals = RequiredVitals(*this);
    if (!vitals.TrySpendEnergy(boostCost)) {
        return;
    }
    ResetAnimatorTriggers();
    if (tumbling) {
        EndTumble();
    }
    if (attached) {
        Detach(0.0f, 0.0f);
    }
    vitals.StartBoost();
    engine::CheckNotNull(animator, "Character.animator");
    animator->SetTrigger(kBoostTrigger);
}

bool Character::IsMoveBlocked(std::string_view name) const {
    const std::string key(name);
    // Being present in either map blocks the move; the stored bool is not read.
    return blockedMoves.count(key) != 0 || blockedUntilLanding.count(key) != 0;
}

void Character::BlockMove(const std::string& name) {
    blockedMoves.erase(name);
    blockedMoves.emplace(name, true);
}

void Character::UnblockMove(const std::string& name) {
    // Leaves blockedUntilLanding alone, so a move blocked there as well stays blocked.
    blockedMoves.erase(name);
}

void Character::BlockMoveUntilLanding(const std::string& name) {
    blockedUntilLanding.erase(name);
    blockedUntilLanding.emplace(name, true);
}

void Character::LiftMoveRestrictions() {
    engine::CheckNotNull(animator, "Character.animator");
    for (const engine::Ref<MoveRestrictionState>& restriction :
         animator->GetBehaviours<MoveRestrictionState>()) {
        // Inactive restriction states are left as they are.
        if (restriction->get_IsActive()) {
            restriction->UnblockOutsideList();
        }
    }
}

void Character::TransformInto(std::string_view key) {
    const CharacterTransform* entry = CommonUtils::FindByNameInList(transformTable, key);
    const engine::Ref<SpawnTag> tag = GetComponent<SpawnTag>();
    engine::CheckNotNull(tag, "SpawnTag");
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    // The place comes from the character's own position, while rotation and scale are copied from
    // the transform below. Together with the spawn group, that is all this method hands over;
    // other state such as energy is not copied.
    const engine::Vector3 at = position.ToVector3();
    const engine::Ref<engine::GameObject> replacement = SpawnRegistry::Instance->Spawn(
        entry != nullptr ? entry->prefab : engine::Ref<engine::GameObject>(), tag->group, at.x, at.y, at.z);
    const engine::Ref<engine::Transform> mine = get_transform();
    replacement->get_transform()->set_rotation(mine->get_rotation());
    replacement->get_transform()->set_localScale(mine->get_localScale());
    // Comes last because the tag, position and transform of this character are read up to here.
    Release();
}

void Character::PlayAnimation(const std::string& state) {
    engine::CheckNotNull(animator, "Character.animator");
    // Goes straight to the state, without the mapping check or the trigger reset that moves use.
    animator->Play(state);
}

void Character::ResetAnimatorTriggers() {
    engine::CheckNotNull(animator, "Character.animator");
    CommonUtils::ResetAllTriggers(animator);
}

}  // namespace game
