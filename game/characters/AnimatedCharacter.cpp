// The animated character's controller swap, its reset and its tick.
#include "game/characters/AnimatedCharacter.h"

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/physics/Collider2D.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/objects/AttackHitbox.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

// Switches a character between two animator controllers and keeps its own state consistent around
// the change. SetAlternate and ResetExtras both record the wanted controller in the swapper, then
// run RefreshAfterSwap to end motion, holds and hits, and only then call Swap; the first keeps the
// layers' states, the second drops them. OnTick reads the same hit box colliders that
// RefreshAfterSwap turns off, so a swap also ends what the tick counts as an attack.
void AnimatedCharacter::Reflect(engine::Reflector<AnimatedCharacter>& v) {
    v.field("swapper", &AnimatedCharacter::swapper);
}

void AnimatedCharacter::SetAlternate(bool on) {
    // Asking for the current setting again must not reach the refresh, which would cut a scripted
    // motion and drop a held character.
    if (swapper.useAlternate == on) {
        return;
    }
    swapper.useAlternate = on;
    RefreshAfterSwap();
    // Before the states resume: their transitions read these bools, and their behaviours need an owner
    // when they are entered.
    swapper.Swap(animator, true, [this] {
        InitStateBehaviours();
        ReapplyAnimatorBools();
    });
}

// A bool the character keeps in a field needs a line here too, or it stays at the new controller's
// default until something else writes it.
void AnimatedCharacter::ReapplyAnimatorBools() {
    animator->SetBool(kWalkingBool, moving);
    animator->SetBool(kBackingAwayBool, backingAway);
    animator->SetBool(kMovementLockBool, movementLocked);
    animator->SetBool(kHitTurnLockBool, hitTurnLock);
    animator->SetBool(kDeadBool, dead);
    animator->SetBool(kTumbleBool, tumbling);
    animator->SetBool(kGroundedBool, grounded);
    animator->SetBool(kWallAheadBool, wallAhead);
    animator->SetBool(kWallBehindBool, wallBehind);
    animator->SetBool(kCeilingBool, ceilingHit);
}

void AnimatedCharacter::RefreshAfterSwap() {
    if (motionActive) {
        EndScriptedMotion();
    }
    if (attached) {
        Detach(0.0f, 0.0f);
    }
    for (const engine::Ref<AttackHitbox>& hitbox :
         CommonUtils::GetComponentsInChildrenList<AttackHitbox>(get_gameObject(), false)) {
        if (const engine::Ref<engine::Collider2D> collider = hitbox->GetComponent<engine::Collider2D>()) {
            collider->set_enabled(false);
        }
    }
    if (const engine::Ref<Vitals> vitals = get_gameObject()->GetComponentInChildren<Vitals>()) {
        if (const engine::Ref<engine::Collider2D> hurtbox = vitals->GetComponent<engine::Collider2D>()) {
            hurtbox->set_enabled(true);
        }
    }
}

void AnimatedCharacter::ResetExtras() {
    // Cleared first because Swap chooses the controller from this flag. There is no unchanged
    // check as in SetAlternate, so every reset runs the refresh.
    swapper.useAlternate = false;
    RefreshAfterSwap();
    swapper.Swap(animator, false);
}

void AnimatedCharacter::OnTick(float seconds) {
    Character::OnTick(seconds);
    bool attacking = false;
    for (const engine::Ref<AttackHitbox>& hitbox :
         CommonUtils::GetComponentsInChildrenList<AttackHitbox>(get_gameObject(), false)) {
        const engine::Ref<engine::Collider2D> collider = hitbox->GetComponent<engine::Collider2D>();
        // One enabled collider is enough to count as attacking; a hit box without a collider adds
        // nothing.
        attacking = attacking || (collider && collider->get_enabled());
    }
    if (!attacking) {
        return;
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const int32_t id = GameRoot::Instance->GetPlayerId(get_gameObject());
    // Characters without a player id stop here, so the panel manager and its HUD panel are
    // required only while a registered player attacks.
    if (id == -1) {
        return;
    }
    engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
    engine::CheckNotNull(PanelManager::Instance->hudPanel, "PanelManager.hudPanel");
    PanelManager::Instance->hudPanel->RefreshPlayerPortrait(id);
}

}  // namespace game
