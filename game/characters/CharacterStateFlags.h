// CharacterStateFlags: the animator state behaviour that switches a character's state flags as its state
// is entered and left.
#pragma once

#include <string>

#include "engine/animation/StateMachineBehaviour.h"

namespace game {

class Character;

/// Each state of a controller carries its own settings. The animator is stepped by the tick clock, so the
/// flags change inside ticks. Exit lifts the movement lock before it ends the scripted motion, so the
/// motion's last velocity carries on.
class CharacterStateFlags : public engine::StateMachineBehaviour {
    ENGINE_TYPE(CharacterStateFlags, engine::StateMachineBehaviour, "Characters.CharacterStateFlags")

public:
    bool enterJumpLock = false;
    bool enterMovementLock = false;
    bool enterAttackLock = false;
    bool enterInvulnerable = false;
    bool enterPinInPlace = false;
    bool enterBusy = false;
    bool enterHitTurnLock = false;
    bool enterExposed = false;
    bool enterHitImmune = false;
    bool enterExtraBool = false;
    bool exitJumpLock = false;
    bool exitMovementLock = false;
    bool exitAttackLock = false;
    bool exitInvulnerable = false;
    bool exitEndMotion = false;
    bool exitBusy = false;
    bool exitHitTurnLock = false;
    bool exitExposed = false;
    bool exitHitImmune = false;
    bool exitExtraBool = false;
    /// Queued as the next primary (secondary) move at enter when not empty.
    std::string enterQueuedPrimary;
    bool exitClearQueuedPrimary = false;
    std::string enterQueuedSecondary;
    bool exitClearQueuedSecondary = false;
    /// Pushed on the hurtbox layer stack at enter when not empty.
    std::string enterLayer;
    bool exitPopLayer = false;
    /// At exit every grab zone of the character lets go of what it holds.
    bool exitReleaseHeld = false;
    /// Set by the character at initialization; else taken from the animator's object at a callback.
    engine::Ref<Character> owner;

    static void Reflect(engine::Reflector<CharacterStateFlags>& v);

    void OnStateEnter(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                      int32_t layerIndex) override;
    void OnStateExit(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                     int32_t layerIndex) override;

private:
    /// The owner, looked up on the animator's object when unset.
    Character& Owner(const engine::Ref<engine::Animator>& animator);
};

}  // namespace game
