// The flag behaviour's enter and exit steps.
#include "game/characters/CharacterStateFlags.h"

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/object/FieldInfo.h"
#include "game/characters/Character.h"
#include "game/characters/GrabZone.h"

namespace game {

// Each string is the name of its member. A new flag needs an entry here as well as its own test in
// OnStateEnter or OnStateExit. The owner is registered apart as a runtime field, since it is
// looked up while running and not configured.
void CharacterStateFlags::Reflect(engine::Reflector<CharacterStateFlags>& v) {
    v.field("enterJumpLock", &CharacterStateFlags::enterJumpLock)
        .field("enterMovementLock", &CharacterStateFlags::enterMovementLock)
        .field("enterAttackLock", &CharacterStateFlags::enterAttackLock)
        .field("enterInvulnerable", &CharacterStateFlags::enterInvulnerable)
        .field("enterPinInPlace", &CharacterStateFlags::enterPinInPlace)
        .field("enterBusy", &CharacterStateFlags::enterBusy)
        .field("enterHitTurnLock", &CharacterStateFlags::enterHitTurnLock)
        .field("enterExposed", &CharacterStateFlags::enterExposed)
        .field("enterHitImmune", &CharacterStateFlags::enterHitImmune)
        .field("enterExtraBool", &CharacterStateFlags::enterExtraBool)
        .field("exitJumpLock", &CharacterStateFlags::exitJumpLock)
        .field("exitMovementLock", &CharacterStateFlags::exitMovementLock)
        .field("exitAttackLock", &CharacterStateFlags::exitAttackLock)
        .field("exitInvulnerable", &CharacterStateFlags::exitInvulnerable)
        .field("exitEndMotion", &CharacterStateFlags::exitEndMotion)
        .field("exitBusy", &CharacterStateFlags::exitBusy)
        .field("exitHitTurnLock", &CharacterStateFlags::exitHitTurnLock)
        .field("exitExposed", &CharacterStateFlags::exitExposed)
        .field("exitHitImmune", &CharacterStateFlags::exitHitImmune)
        .field("exitExtraBool", &CharacterStateFlags::exitExtraBool)
        .field("enterQueuedPrimary", &CharacterStateFlags::enterQueuedPrimary)
        .field("exitClearQueuedPrimary", &CharacterStateFlags::exitClearQueuedPrimary)
        .field("enterQueuedSecondary", &CharacterStateFlags::enterQueuedSecondary)
        .field("exitClearQueuedSecondary", &CharacterStateFlags::exitClearQueuedSecondary)
        .field("enterLayer", &CharacterStateFlags::enterLayer)
        .role(engine::FieldRole::Layer)
        .field("exitPopLayer", &CharacterStateFlags::exitPopLayer)
        .field("exitReleaseHeld", &CharacterStateFlags::exitReleaseHeld)
        .runtimeField("owner", &CharacterStateFlags::owner);
}

// Looks the character up on the first call and keeps it, so later calls don't consider the
// animator passed in. One behaviour instance must therefore serve a single animator.
Character& CharacterStateFlags::Owner(const engine::Ref<engine::Animator>& animator) {
    if (!owner) {
        engine::CheckNotNull(animator, "animator");
        // Searches the animator's own object only, so the Character has to sit beside the Animator
        // and not on a parent or child.
        owner = animator->GetComponent<Character>();
        engine::CheckNotNull(owner, "Character of the animator's object");
    }
    return *owner;
}

// Applies the configured flags one by one; a flag that is off leaves the character's current
// setting alone. Nothing set here is undone automatically: it lasts until some state with the
// matching exit flag ends, which allows one state to lock and a later one to unlock.
void CharacterStateFlags::OnStateEnter(engine::Ref<engine::Animator> animator,
                                       const engine::AnimatorStateInfo&, int32_t) {
    Character& character = Owner(animator);
    if (enterJumpLock) {
        character.LockJump();
    }
    if (enterMovementLock) {
        character.LockMovement();
    }
    if (enterAttackLock) {
        character.LockAttack();
    }
    if (enterInvulnerable) {
        character.SetInvulnerable();
    }
    if (enterBusy) {
        character.SetBusy();
    }
    if (enterHitTurnLock) {
        character.SetHitTurnLock();
    }
    if (enterExposed) {
        character.SetExposed();
    }
    // With no name configured, the animation already queued stays as it is; removing it is left to
    // the exit flag.
    if (!enterQueuedPrimary.empty()) {
        character.SetQueuedAnimation(enterQueuedPrimary);
    }
    if (!enterQueuedSecondary.empty()) {
        character.SetQueuedSecondaryAnimation(enterQueuedSecondary);
    }
    if (!enterLayer.empty()) {
        // Adds an entry to the character's layer stack on every entry, so a state that sets this
        // needs exitPopLayer too, or the stack grows each time the state is entered.
        character.PushLayer(enterLayer);
    }
    // Has no exit flag of its own name, unlike the locks, so a state that pins must be matched by
    // some other step that frees the character.
    if (enterPinInPlace) {
        character.PinInPlace();
    }
    if (enterHitImmune) {
        character.SetHitImmune();
    }
    if (enterExtraBool) {
        character.RaiseExtraBool();
    }
}

// The exit flags are independent of the enter flags: an unlock runs even if this state never set
// the lock, and so can release one that an earlier state left behind.
void CharacterStateFlags::OnStateExit(engine::Ref<engine::Animator> animator,
                                      const engine::AnimatorStateInfo&, int32_t) {
    Character& character = Owner(animator);
    if (exitInvulnerable) {
        character.ClearInvulnerable();
    }
    if (exitJumpLock) {
        character.UnlockJump();
    }
    if (exitAttackLock) {
        character.UnlockAttack();
    }
    if (exitMovementLock) {
        character.UnlockMovement();
    }
    if (exitBusy) {
        character.ClearBusy();
    }
    if (exitHitTurnLock) {
        character.ClearHitTurnLock();
    }
    if (exitExposed) {
        character.ClearExposed();
    }
    // Discards whatever is queued at this moment, even a name that was set by something other than
    // this state.
    if (exitClearQueuedPrimary) {
        character.SetQueuedAnimation("");
    }
    if (exitClearQueuedSecondary) {
        character.SetQueuedSecondaryAnimation("");
    }
    if (exitPopLayer) {
        // Removes the top entry, whichever state pushed it. If the next state has already pushed
        // its own layer by now, that is the one taken off, so the order of enter and exit matters
        // when both use layers.
        character.PopLayer();
    }
    if (exitEndMotion) {
        // Ends a scripted motion together with the state, after which Move goes back to velocity,
        // collisions and clamps.
        character.EndScriptedMotion();
    }
    if (exitHitImmune) {
        character.ClearHitImmune();
    }
    if (exitExtraBool) {
        character.LowerExtraBool();
    }
    if (exitReleaseHeld) {
        // Reaches the grab zones on the character's object and below it, so a state that is
        // interrupted doesn't leave a victim held. A character without such zones passes through
        // with nothing to do.
        for (const engine::Ref<GrabZone>& zone :
             character.get_gameObject()->GetComponentsInChildren<GrabZone>()) {
            zone->ReleaseAll(false, 0.0f, 0.0f);
        }
    }
}

}  // namespace game
