// The character's death and what follows it: the blink, the player-out announcements, the release to the
// pool and the respawn.
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/object/Transform.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/core/WaitForTicks.h"
#include "game/input/PlayerRoster.h"
#include "game/input/PlayerSlot.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/CurveMotionState.h"
#include "game/objects/LootDropper.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

namespace {

// Takes a character from the killing blow to the pool or back to life. OnDeath marks it dead and
// starts the knock-down; FinishDeath then picks the ending: a roster switch, a player-out
// broadcast, or a blink whose completion calls Release. The dead and deathProcessed flags keep
// that choice to one per death, and Respawn clears both so the sequence can run again.
GameRoot& Root() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    return *GameRoot::Instance;
}

HudPanel* Hud() {
    return PanelManager::Instance && PanelManager::Instance->hudPanel ? PanelManager::Instance->hudPanel.Get()
                                                                      : nullptr;
}

engine::Ref<StageController> CurrentStage() {
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    return LevelManager::Instance->currentStage;
}

}  // namespace

void Character::OnDeath(const engine::AnimationCurve& deathCurveX, const engine::AnimationCurve& deathCurveY,
                        bool pushRight, float curveSeconds) {
    // Set first, so the loot and HUD calls below already see a dead character; FinishDeath does
    // nothing without it.
    dead = true;
    // The body leaves any carrier or holder.
    SetParent(Root().get_transform());
    ApplyFacing(!pushRight);
    EndTumble();
    ResetAnimatorTriggers();
    CancelPowerUp();
    engine::CheckNotNull(animator, "Character.animator");
    animator->SetBool(kDeadBool, true);
    if (curveRunner) {
        curveRunner->Arm(deathCurveX, deathCurveY, curveSeconds);
    }
    animator->SetTrigger(kKnockDownTrigger);
    // A held character has zero gravity and the held sorting order, and Detach restores both. It
    // also moves the body to savedParent if that still exists, which then replaces the parent set
    // above.
    if (attached) {
        Detach(0.0f, 0.0f);
    }
    const engine::Ref<Character> self(this);
    if (const engine::Ref<LootDropper> loot = get_gameObject()->GetComponentInChildren<LootDropper>()) {
        loot->OnOwnerKilled(self);
    }
    if (HudPanel* hud = Hud()) {
        hud->OnCharacterDied(self);
    }
}

void Character::FinishDeath() {
    if (deathProcessed || !dead) {
        return;
    }
    deathProcessed = true;
    GameRoot& root = Root();
    const bool isPlayer = root.ContainsPlayerObject(get_gameObject());
    const int32_t id = root.GetPlayerId(get_gameObject());
    // Only a player under modeFlagA goes on to the roster switch below. A player under modeFlagB
    // alone is announced as out and is neither blinked nor released here; everyone else blinks and
    // is then released.
    if (!root.modeFlagA || !isPlayer) {
        if (isPlayer && root.modeFlagB) {
            AnnouncePlayerOut(id);
            return;
        }
        // A blink already under way will call Release itself, so a second one would release the
        // character twice.
        if (deathBlink) {
            return;
        }
        deathBlink = StartCoroutine(DeathBlink([this] {
            const engine::Ref<Character> self(this);
            // Reported before Release, because Release detaches the player from the root.
            if (Root().ContainsPlayer(self)) {
                Root().OnPlayerDown(self);
            }
            Release();
        }));
        return;
    }
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    PlayerSlot* slot = PlayerSlotManager::Instance->GetSlot(id);
    engine::CheckNotNull(slot, "PlayerSlot");
    engine::CheckNotNull(slot->roster.get(), "PlayerSlot.roster");
    if (!slot->roster->HasNextAvailable()) {
        AnnounceAllPlayersOut();
    } else {
        slot->roster->SwitchToNextAvailable();
    }
}

engine::Routine Character::DeathBlink(std::function<void()> completion) {
    engine::CheckNotNull(bodyObject, "Character.bodyObject");
    for (int32_t i = 0; i < kDeathBlinkToggles; ++i) {
        // Toggling leaves the body shown or hidden depending on whether the count is odd or even,
        // so the loop is followed by an explicit hide.
        bodyObject->SetActive(!bodyObject->get_activeSelf());
        co_yield WaitForTicks(kDeathBlinkTicks);
    }
    bodyObject->SetActive(false);
    completion();
    // Cleared last, so deathBlink still counts as running while the completion does its work.
    deathBlink = engine::Coroutine();
}

void Character::AnnouncePlayerOut(int32_t playerId) {
    if (const engine::Ref<StageController> stage = CurrentStage()) {
        const engine::Variant argument[] = {engine::Variant(playerId)};
        CommonUtils::BroadcastRecursiveFrom(stage, kPlayerOutMessage, argument);
    }
    if (HudPanel* hud = Hud()) {
        hud->RefreshScoreboard();
    }
}

void Character::AnnounceAllPlayersOut() {
    if (const engine::Ref<StageController> stage = CurrentStage()) {
        CommonUtils::BroadcastRecursiveFrom(stage, kAllPlayersOutMessage, CommonUtils::noArgs);
    }
}

void Character::Release() {
    // With this flag set the whole release is skipped: the player stays attached, nothing is
    // despawned and the HUD is not told.
    if (GameRoot::ownerFallbackOff) {
        return;
    }
    const engine::Ref<Character> self(this);
    if (Root().ContainsPlayer(self)) {
        Root().DetachPlayer(self);
    }
    // Reset comes before Despawn so that the object goes back to the registry with its state
    // already cleared.
    Reset();
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    SpawnRegistry::Instance->Despawn(GetComponent<SpawnTag>());
    if (HudPanel* hud = Hud()) {
        hud->OnCharacterRemoved(self);
    }
}

void Character::Respawn(bool fullHealth, float x, float y, float z) {
    dead = false;
    // Without this, FinishDeath would return at once on the next death and the character would
    // never be released.
    deathProcessed = false;
    engine::CheckNotNull(animator, "Character.animator");
    animator->SetBool(kDeadBool, false);
    SetPosition(x, y, z);
    const engine::Ref<Vitals> vitals = get_gameObject()->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    vitals->Revive(fullHealth);
}

}  // namespace game
