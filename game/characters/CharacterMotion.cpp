// The character's scripted motion, curve offsets and tumbling with its bounces inside the view.
#include <algorithm>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/characters/Character.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/TickScheduler.h"
#include "game/levels/LevelManager.h"
#include "game/objects/CameraController.h"
#include "game/objects/CameraShake.h"
#include "game/objects/CurveMotionState.h"
#include "game/objects/FmodSoundPlayer.h"

namespace game {

namespace {

/// a x stepMs / 1000 in wrapping 32-bit arithmetic, truncating toward zero.
int32_t PerStep(int32_t a, int32_t stepMs) {
    // A speed of 2500 over 16 ms gives 40000 / 1000 = 40. Small values vanish: -30 over 16 ms is
    // -480 / 1000, which truncates to 0.
    return engine::DivTrunc(engine::WrapMul(a, stepMs), FixedMath::Scale);
}

/// The displacement a - b per second over `stepMs` (0 when no time passed).
int32_t PerSecond(int32_t a, int32_t b, int32_t stepMs) {
    // The inverse of PerStep: a displacement of 40 in 16 ms gives 40000 / 16 = 2500.
    return stepMs == 0 ? 0
                       : engine::DivTrunc(engine::WrapMul(engine::WrapSub(a, b), FixedMath::Scale), stepMs);
}

TickScheduler& Clock() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return *TickScheduler::Instance;
}

}  // namespace

// Only records the move; StepScriptedMotion carries it out. The start is read in the same space as
// the target, and the facing is stored so that turning midway does not flip the offsets.
void Character::GlideTo(bool local, float x, float y, float z, float seconds) {
    const engine::Ref<engine::Transform> transform = get_transform();
    motionLocal = local;
    motionTo = {x, y, z};
    motionFrom = local ? transform->get_localPosition() : transform->get_position();
    motionElapsed = 0;
    motionDuration = Clock().SecondsToFixedTicks(seconds);
    motionActive = true;
    motionMirrored = facingLeft;
}

void Character::PinInPlace() {
    motionLocal = true;
    motionTo = motionFrom = get_transform()->get_localPosition();
    // A zero duration makes every step land on the target, so the character keeps its local
    // position and follows its parent until the motion is ended.
    motionDuration = 0;
    motionActive = true;
    motionMirrored = facingLeft;
}

void Character::StepScriptedMotion(int32_t tickFraction, int32_t stepMs) {
    const FixInt3 from = FixInt3::FromVector3(motionFrom);
    FixInt3 to = FixInt3::FromVector3(motionTo);
    // A motion shorter than one fixed tick is there at once instead of dividing by its duration.
    const int32_t t = motionDuration >= 1 ? FixedMath::Ratio1024(motionElapsed, motionDuration, false) : 1024;
    // Walking shifts the stored target, so it adds up over the steps. During a glide it shows only
    // in proportion: at t = 512, a walked 40 moves the current point by 20.
    if (currentMoveSpeed > 0) {
        const int32_t walked = PerStep(currentMoveSpeed, stepMs);
        to.x = facingLeft ? engine::WrapSub(to.x, walked) : engine::WrapAdd(to.x, walked);
        motionTo = to.ToVector3();
    }
    FixInt3 p = FixInt3::Lerp1024(from, to, t);
    motionElapsed = engine::WrapAdd(motionElapsed, tickFraction);
    // The point above used the time before this step. With duration 3000, elapsed 2500 and a
    // fraction of 1000, the new 3500 is past the end, so the target is taken exactly.
    if (motionElapsed > motionDuration) {
        p = to;
    }

    int32_t ox = 0;
    int32_t oy = 0;
    if (curveActive) {
        const float c =
            curveDuration < 1 ? 1.0f : static_cast<float>(curveElapsed) / static_cast<float>(curveDuration);
        ox = FixedMath::ToFixed(curveX.Evaluate(c));
        oy = FixedMath::ToFixed(curveY.Evaluate(c));
        curveElapsed = engine::WrapAdd(curveElapsed, tickFraction);
        if (curveElapsed > curveDuration) {
            // An overshooting last step still uses the curve's end value, read before
            // StopCurveMotion hands over to the follow-up.
            ox = FixedMath::ToFixed(curveX.Evaluate(1.0f));
            oy = FixedMath::ToFixed(curveY.Evaluate(1.0f));
            StopCurveMotion(true);
        }
    }
    ox = engine::WrapAdd(ox, FixedMath::ToFixed(motionOffset.x));
    oy = engine::WrapAdd(oy, FixedMath::ToFixed(motionOffset.y));
    // Mirroring applies to the curve and motion offsets only: an ox of 300 becomes -300, while the
    // zone's push keeps its direction.
    const int32_t x = engine::WrapAdd(engine::WrapAdd(p.x, motionMirrored ? engine::WrapNeg(ox) : ox),
                                      PerStep(zoneVelocity.x, stepMs));
    const int32_t y = engine::WrapAdd(engine::WrapAdd(p.y, oy), PerStep(zoneVelocity.y, stepMs));

    // Without a parent the local space is the world's.
    const engine::Ref<engine::Transform> transform = get_transform();
    const engine::Ref<engine::Transform> parent = motionLocal ? transform->get_parent() : nullptr;
    FixInt3 f(x, y, p.z);
    // The clamps and collision checks work in world space, so a local point is converted here and
    // converted back when it is stored.
    if (parent) {
        f = FixInt3::FromVector3(parent->TransformPoint(f.ToVector3()));
    }
    // Measured before the clamps and collisions, so this is the speed the motion asks for, not
    // what remains after being stopped.
    motionVelocity =
        FixInt2(PerSecond(f.x, previousPosition.x, stepMs), PerSecond(f.y, previousPosition.y, stepMs));

    ClampToRange(f, previousPosition);
    ResolveCollisions(motionVelocity, f, true);
    CheckGroundCrossing(f, velocity);
    // The collision steps can move the point, so the range is applied again; the arena clamp comes
    // last and has the final say.
    ClampToRange(f, previousPosition);
    ClampToArena(f);

    if (parent) {
        transform->set_localPosition(parent->InverseTransformPoint(f.ToVector3()));
    } else {
        transform->set_position(f.ToVector3());
    }
    position = f;
}

void Character::StartCurveMotion(const engine::AnimationCurve& x, const engine::AnimationCurve& y,
                                 float seconds) {
    // Starting a curve while another is active replaces it from time zero without running the old
    // one's follow-up.
    curveDuration = Clock().SecondsToFixedTicks(seconds);
    curveX = x;
    curveY = y;
    curveActive = true;
    curveElapsed = 0;
}

void Character::StopCurveMotion(bool playFollowUp) {
    if (!curveActive) {
        return;
    }
    // Cleared before Finish, so a nested stop returns at once and a curve started from there is
    // not switched off afterwards.
    curveActive = false;
    if (playFollowUp) {
        engine::CheckNotNull(curveRunner, "Character.curveRunner");
        curveRunner->Finish();
    }
}

void Character::StartTumble(int32_t bounces, const FixInt2& v) {
    tumbling = true;
    bouncesLeft = bounces;
    tumbleVelocity = v;
    // Needs bouncesLeft and tumbleVelocity set first: a tumble started with zero bounces is scaled
    // right away.
    ScaleTumbleVelocity();
    tumbleLeftStart = false;
    tumbleStartGrounded = grounded;
    tumbleStartY = position.y;
    engine::CheckNotNull(animator, "Character.animator");
    animator->SetBool(kTumbleBool, true);
    // BounceInView compares the current tick with these, so zero leaves each side ready to bounce.
    bounceReadyLeft = 0;
    bounceReadyRight = 0;
    bounceReadyTop = 0;
    bounceReadyBottom = 0;
}

void Character::ScaleTumbleVelocity() {
    // Only the final fall, with no bounces left, is scaled. A tumbleSpeedScale of 600 turns 40000
    // into 24000.
    if (bouncesLeft != 0) {
        return;
    }
    tumbleVelocity.x =
        engine::DivTrunc(engine::WrapMul(tumbleVelocity.x, tumbleSpeedScale), FixedMath::Scale);
    tumbleVelocity.y =
        engine::DivTrunc(engine::WrapMul(tumbleVelocity.y, tumbleSpeedScale), FixedMath::Scale);
}

void Character::StepTumble(int32_t stepMs) {
    const bool falling = bouncesLeft == 0;
    if (falling) {
        // A tumble started on the ground is still grounded on its first step and would end at
        // once. Started grounded at y 0, it has to lose contact or change height before a landing
        // counts.
        if (grounded != tumbleStartGrounded || position.y != tumbleStartY) {
            tumbleLeftStart = true;
        }
        // The first ground contact after leaving the start state ends it.
        if (tumbleLeftStart && grounded) {
            EndTumble();
        }
    }
    // Bounces are used up only at a side, so a tumble without velocity might never finish. The
    // replacement moves it diagonally, 640 per axis in a 16 ms step.
    if (bouncesLeft > 0 && tumbleVelocity == FixInt2::Zero) {
        tumbleVelocity = FixInt2(40000, 40000);
    }
    position.x = engine::WrapAdd(position.x, PerStep(tumbleVelocity.x, stepMs));
    position.y = engine::WrapAdd(position.y, PerStep(tumbleVelocity.y, stepMs));
    ResolveCollisions(tumbleVelocity, position, falling);
    // Runs after the collision step, so the edges are tested against the corrected position.
    BounceInView();
}

void Character::OrientBodyToVelocity() {
    if (!tumbling) {
        return;
    }
    engine::CheckNotNull(bodyObject, "Character.bodyObject");
    // Only directions matter, not lengths: a reference of (1, 0) and a velocity of (0, 40000) give
    // 90 degrees.
    const engine::Quaternion turn = engine::Quaternion::FromToRotation(
        {bodyReferenceDirection.x, bodyReferenceDirection.y, 0.0f},
        {static_cast<float>(tumbleVelocity.x), static_cast<float>(tumbleVelocity.y), 0.0f});
    const float angle = turn.get_eulerAngles().z;
    const engine::Ref<engine::Transform> body = bodyObject->get_transform();
    // RotateAround adds to the current pose, so the body is put back to neutral first; otherwise
    // each call would stack on the last turn. It also moves the body, since the pivot is the
    // sprite's centre.
    body->set_localPosition(engine::Vector3::zero);
    body->set_localRotation(engine::Quaternion::identity);
    const engine::Ref<engine::SpriteRenderer> sprite = bodyObject->GetComponent<engine::SpriteRenderer>();
    engine::CheckNotNull(sprite, "SpriteRenderer");
    body->RotateAround(sprite->get_bounds().get_center(), engine::Vector3::forward, angle);
}

void Character::BounceInView() {
    // With no bounces left the edges no longer matter; StepTumble ends the fall at the ground.
    if (bouncesLeft == 0) {
        return;
    }
    engine::Vector3 p = position.ToVector3();
    const engine::Vector3 q = previousPosition.ToVector3();
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    const engine::Ref<StageController> stage = LevelManager::Instance->currentStage;
    if (stage && stage->keepCharactersInBounds) {
        left = stage->boundsMin.x;
        right = stage->boundsMax.x;
        bottom = stage->boundsMin.y;
        top = stage->boundsMax.y;
    } else {
        const engine::Ref<engine::Camera> camera = ObjectUtil::GetCameraFor(get_gameObject());
        engine::CheckNotNull(camera, "camera");
        const engine::Ref<CameraController> rig = camera->GetComponentInParent<CameraController>(true);
        engine::CheckNotNull(rig, "CameraController");
        rig->GetVisibleRangeX(left, right, true, false, p.z);
        // The visible range is narrowed unevenly: -10 to 10 becomes -9 to 9.4.
        left += 1.0f;
        right -= 0.6f;
        engine::Vector3 bottomLeft;
        engine::Vector3 topRight;
        ObjectUtil::GetViewBounds(camera, bottomLeft, topRight, p.z);
        bottom = bottomLeft.y;
        top = topRight.y;
    }

    if (grounded) {
        // Contacts can only tighten the box: the floor raises the bottom, and the ceiling below
        // lowers the top.
        bottom = std::max(bottom, groundHits[0].get_point().y);
    }
    if (ceilingHit) {
        top = std::min(top, ceilingHits[0].get_point().y);
    }
    // Each wall reads the buffer of the probe that found it this tick; the other buffer may be stale.
    const bool movingRight = engine::WrapSub(position.x, previousPosition.x) >= 1;
    for (const auto& [hit, buffer] : {std::pair{wallAhead, &frontHits}, std::pair{wallBehind, &rearHits}}) {
        if (!hit) {
            continue;
        }
        const float wallX = (*buffer)[0].get_point().x;
        if (movingRight) {
            right = std::min(right, wallX);
        } else {
            left = std::max(left, wallX);
        }
    }

    const int32_t now = Clock().get_CurrentTick();
    // With a cooldown of 5 ticks, a bounce at tick 100 stores 105, and that side can bounce again
    // from tick 106.
    const int32_t cooldown = Clock().SecondsToTicks(bounceCooldownSeconds);
    int32_t vx = tumbleVelocity.x;
    int32_t vy = tumbleVelocity.y;
    bool bounced = false;
    // A bounce starts its side's cooldown and lifts the other three.
    const auto bounceOff = [&](int32_t& ready, int32_t& component, float& coordinate, float previous) {
        bounceReadyLeft = bounceReadyRight = bounceReadyTop = bounceReadyBottom = 0;
        ready = engine::WrapAdd(now, cooldown);
        component = engine::WrapNeg(component);
        // Puts only the bounced axis back to the previous tick's coordinate, so the body does not
        // stay beyond the edge.
        coordinate = previous;
        bounced = true;
    };
    // The tests read the stored velocity, not the components already reversed.
    if (now > bounceReadyLeft && tumbleVelocity.x <= 0 && (p.x < left || wallBehind)) {
        bounceOff(bounceReadyLeft, vx, p.x, q.x);
    }
    if (now > bounceReadyRight && tumbleVelocity.x >= 0 && (p.x > right || wallAhead)) {
        bounceOff(bounceReadyRight, vx, p.x, q.x);
    }
    if (now > bounceReadyBottom && tumbleVelocity.y <= 0 && (p.y < bottom || grounded)) {
        bounceOff(bounceReadyBottom, vy, p.y, q.y);
    }
    if (now > bounceReadyTop && tumbleVelocity.y >= 0 && (p.y > top || ceilingHit)) {
        bounceOff(bounceReadyTop, vy, p.y, q.y);
    }
    // Hitting two sides in one tick counts as one bounce: in a corner, (-3000, -2000) is passed on
    // as (3000, 2000) and bouncesLeft drops by one.
    if (bounced) {
        OnTumbleBounce(FixInt2(vx, vy));
    }
    // Written after OnTumbleBounce, so the effect and sound are placed where the body reached the
    // edge, not where it is pulled back to.
    position = FixInt3::FromVector3(p);
}

void Character::OnTumbleBounce(const FixInt2& newVelocity) {
    bouncesLeft = std::max(engine::WrapSub(bouncesLeft, 1), 0);
    const engine::Vector3 at = position.ToVector3();
    if (bounceEffect) {
        engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
        GameRoot::Instance->SpawnEffect(bounceEffect, GameRoot::Instance->FindOwnerTransform(get_transform()),
                                        at, 2.0f);
    }
    if (bouncesLeft > 0) {
        FmodSoundPlayer::PlayOneShotAt(bounceSound, at);
    } else {
        FmodSoundPlayer::PlayOneShotAt(lastBounceSound, at);
        // The final fall begins here, so StepTumble compares ground contact with this moment
        // instead of the tumble's start.
        tumbleStartGrounded = grounded;
    }
    tumbleVelocity = newVelocity;
    // Has to follow both the lowered count and the new velocity, so that the last bounce scales
    // the reversed speed.
    ScaleTumbleVelocity();
    const engine::Ref<engine::Camera> camera = ObjectUtil::GetCameraFor(get_gameObject());
    engine::CheckNotNull(camera, "camera");
    const engine::Ref<CameraShake> shake = camera->GetComponentInChildren<CameraShake>();
    engine::CheckNotNull(shake, "CameraShake");
    shake->Shake(0.1f, 0.1f);
}

}  // namespace game
