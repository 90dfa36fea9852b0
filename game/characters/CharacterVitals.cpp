// The character's side of its vitals: hit and block reactions, the end of the boost, status effects.
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/base/Exception.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/core/CommonUtils.h"
#include "game/objects/CurveMotionState.h"

namespace game {

// Turns the outcome of a hit or block into what the character shows and how it moves. HitReaction
// takes a kind from 0 to 4 and works in a fixed order: release from a holder, tumble, curve
// motion, facing, animator trigger, movement lock. BlockReaction is the shorter path with the same
// guard, so an invulnerable or dead character ignores both. The remaining methods forward to the
// speed modifiers and to the status effect list.
void Character::HitReaction(bool pushRight, int32_t kind, int32_t bounces, float launchX, float launchY,
                            float curveSeconds, const engine::AnimationCurve& hitCurveX,
                            const engine::AnimationCurve& hitCurveY) {
    if (invulnerable || dead) {
        return;
    }
    const bool staggers = kind >= 1 && kind <= 3;
    if (staggers && attached) {
        Detach(0.0f, 0.0f);
    }
    // Only kind 1 tumbles; every other kind, even a light hit, ends a tumble still under way.
    if (kind == 1) {
        StartTumble(bounces, FixInt2::FromFloats(launchX, launchY));
    } else {
        EndTumble();
    }
    // The curve motion starts when the animator enters the runner's state.
    if ((kind == 2 || kind == 3) && curveRunner) {
        curveRunner->Arm(hitCurveX, hitCurveY, curveSeconds);
    }
    // A push leaves here, so it changes no facing, fires no trigger from this method and takes no
    // movement lock.
    if (kind == 4) {
        StartPush(pushRight);
        return;
    }
    // A held character keeps facing its holder; the hit-turn lock keeps the facing through light hits.
    if ((!attached && !hitTurnLock) || (kind != 0 && hitTurnLock)) {
        // For example, kind 0 under the hit-turn lock keeps the facing, while kind 2 under the
        // same lock turns even an attached character.
        ApplyFacing(!pushRight);
    }
    ResetAnimatorTriggers();
    engine::CheckNotNull(animator, "Character.animator");
    switch (kind) {
        case 0:
            animator->SetTrigger(kLightHitTrigger);
            break;
        case 1:
            animator->SetTrigger(kLaunchTrigger);
            break;
        case 2: {
            // Kind 2 plays the heavy hit only if the controller is an override controller that
            // replaces that clip; otherwise it falls back to the knock-down of kind 3.
            const engine::Ref<engine::AnimatorOverrideController> overrides =
                animator->get_runtimeAnimatorController().As<engine::AnimatorOverrideController>();
            const bool heavy = overrides && CommonUtils::IsClipOverridden(overrides, kHeavyHitTrigger, false);
            animator->SetTrigger(heavy ? kHeavyHitTrigger : kKnockDownTrigger);
            break;
        }
        case 3:
            animator->SetTrigger(kKnockDownTrigger);
            break;
        default:
            break;
    }
    SetMoving(false);
    ApplyBackingAway(false);
    LockMovement();
}

// An attached character gets no turn and no block trigger, and a hit-immune one turns without the
// trigger, yet both stop and have their movement locked.
void Character::BlockReaction(bool pushRight) {
    if (invulnerable || dead) {
        return;
    }
    ResetAnimatorTriggers();
    if (!attached) {
        ApplyFacing(!pushRight);
        if (!hitImmune) {
            engine::CheckNotNull(animator, "Character.animator");
            animator->SetTrigger(kBlockTrigger);
        }
    }
    SetMoving(false);
    LockMovement();
}

void Character::EndBoost() {
    const engine::Ref<AnimatorSpeedModifiers> speeds = GetComponent<AnimatorSpeedModifiers>();
    engine::CheckNotNull(speeds, "AnimatorSpeedModifiers");
    speeds->RemoveModifier(kBoostTrigger);
}

void Character::AddStatusEffect(int32_t typeCode, float value) {
    get_StatusEffects().AddEffect(typeCode, value);
}

void Character::CopyStatusEffects(const StatusEffectList& other) {
    get_StatusEffects().CopyFrom(other);
}

}  // namespace game
