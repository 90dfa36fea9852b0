// The curve runner's arming, its state callbacks and the follow-up state.
#include "game/objects/CurveMotionState.h"

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "game/characters/Character.h"

namespace game {

// Hands a stored curve motion to the owning character when an animator state begins, and ends it
// when the state is left or Finish is called. Arm must come before the state is entered, and the
// owner must be set by then.
void CurveMotionState::Reflect(engine::Reflector<CurveMotionState>& v) {
    v.field("exitStateName", &CurveMotionState::exitStateName)
        .runtimeField("owner", &CurveMotionState::owner)
        .runtimeField("duration", &CurveMotionState::duration)
        .runtimeField("armed", &CurveMotionState::armed);
}

void CurveMotionState::Arm(const engine::AnimationCurve& x, const engine::AnimationCurve& y, float seconds) {
    // Arming again before the state is entered replaces the earlier curves and duration.
    curveX = x;
    curveY = y;
    duration = seconds;
    armed = true;
}

void CurveMotionState::OnStateEnter(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&,
                                    int32_t) {
    // An unarmed entry returns before the owner check, so it works without an owner.
    if (!armed) {
        return;
    }
    engine::CheckNotNull(owner, "CurveMotionState.owner");
    owner->StartCurveMotion(curveX, curveY, duration);
    // Clearing the flag keeps a later entry from replaying the same motion.
    armed = false;
}

void CurveMotionState::OnStateExit(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&, int32_t) {
    // A controller just installed has behaviours without an owner until the character takes them.
    if (owner) {
        owner->curveActive = false;
    }
}

void CurveMotionState::Finish() {
    engine::CheckNotNull(owner, "CurveMotionState.owner");
    owner->StopCurveMotion(true);
    engine::CheckNotNull(owner->animator, "Character.animator");
    owner->animator->Play(exitStateName);
}

}  // namespace game
