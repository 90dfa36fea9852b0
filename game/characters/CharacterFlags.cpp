// The character's state flags that its animator's states and animation events switch.
#include "engine/base/Exception.h"
#include "game/characters/Character.h"
#include "game/core/GameRoot.h"

namespace game {

// Switches the character's locks, writing each C++ flag together with its animator bool so that
// game code and animation agree. Locking movement also stops horizontal motion at once, and
// unlocking does not bring the old speed back. Invulnerability has no animator bool here, and
// players keep theirs.
void Character::LockMovement() {
    movementLocked = true;
    velocity.x = 0;
    currentMoveSpeed = 0;
    ApplyMoving(false);
    SetAnimatorBool(kMovementLockBool, true);
}

void Character::UnlockMovement() {
    movementLocked = false;
    SetAnimatorBool(kMovementLockBool, false);
}

void Character::ClearInvulnerableUnlessPlayer() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    if (!GameRoot::Instance->ContainsPlayer(engine::Ref<Character>(this))) {
        invulnerable = false;
    }
}

void Character::SetHitTurnLock() {
    hitTurnLock = true;
    SetAnimatorBool(kHitTurnLockBool, true);
}

void Character::ClearHitTurnLock() {
    hitTurnLock = false;
    SetAnimatorBool(kHitTurnLockBool, false);
}

}  // namespace game
