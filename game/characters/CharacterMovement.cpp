// The character's tick: slow-motion scaling, the movement step, velocity integration and zone velocity.
#include "engine/animation/Animator.h"
#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SlowMotionController.h"
#include "game/core/TickScheduler.h"
#include "game/core/UiTextSetter.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/VelocityZone.h"

namespace game {

namespace {

/// a x stepMs / 1000 in wrapping 32-bit arithmetic, truncating toward zero.
int32_t PerStep(int32_t a, int32_t stepMs) {
    // With a velocity of 3000 and a 20 ms step this gives 60000 / 1000 = 60. For -149 it gives
    // -2980 / 1000 = -2, not -3, so left and right moves of equal speed cover equal distances.
    return engine::DivTrunc(engine::WrapMul(a, stepMs), FixedMath::Scale);
}

}  // namespace

// Reads the slow-motion factor once, moves the character, then advances the timers, the marker and
// the status effects. Move runs before the timers, so a step sees the push time as it stood at the
// end of the previous tick.
void Character::OnTick(float seconds) {
    if (!missingPart.empty()) {
        throw engine::NullReferenceError("Character::OnTick: '" + get_gameObject()->get_name() + "' lacks " +
                                         missingPart);
    }
    const engine::Ref<SlowMotionController> slowMotion = ObjectUtil::GetSlowMotionFor(get_gameObject());
    engine::CheckNotNull(slowMotion, "SlowMotionController");
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    const float f = slowMotion->get_CurrentFactor();
    // The timers below count in fixed-point ticks, so a factor of 0.5 adds 500 instead of 1000 and
    // makes them last twice as long. At factor 0 they stand still.
    const int32_t tickFraction = FixedMath::ToFixed(f);
    const float scaledSeconds = f * seconds;
    const int32_t stepMs =
        engine::MulToIntF(static_cast<float>(TickScheduler::Instance->get_TickMilliseconds()), f);

    Move(tickFraction, stepMs, scaledSeconds);

    if (afterimage && afterimage->get_TrailEnabled()) {
        afterimageElapsed = engine::WrapAdd(afterimageElapsed, tickFraction);
        if (afterimageElapsed >= afterimageDuration) {
            afterimage->SetTrailEnabled(false);
            afterimageElapsed = 0;
        }
    }

    if (pushActive) {
        pushElapsed = engine::WrapAdd(pushElapsed, tickFraction);
        // The strict comparison gives the push one last step at elapsed == duration, where the
        // interpolation reaches zero speed. With a duration of 3000 and full ticks, Move sees 0,
        // 1000, 2000 and 3000 before the push ends.
        if (pushElapsed > pushDuration) {
            pushActive = false;
        }
    }

    if (powerUpActive) {
        engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
        // While the slot manager reports an active count, the power-up time is held, not lost.
        if (!PlayerSlotManager::Instance->HasActiveCount()) {
            powerUpElapsed = engine::WrapAdd(powerUpElapsed, tickFraction);
            if (powerUpElapsed >= powerUpDuration) {
                powerUpElapsed = 0;
                // Must be cleared before UpdatePowerUpEffects, which polls this flag on the
                // players.
                powerUpActive = false;
                // The look stays while another player is still powered up.
                UpdatePowerUpEffects();
            }
        }
    }

    if (marker) {
        // Uses the position Move has just produced, so the marker doesn't trail a tick behind. A
        // body 1.5 high puts it 1.8 above the feet.
        const engine::Vector3 at = position.ToVector3();
        const float height = bodyCollider->get_bounds().get_size().y;
        marker->get_transform()->set_position({at.x, at.y + 1.2f * height, at.z});
    }

    get_StatusEffects().Tick(scaledSeconds);
}

// Either a scripted motion or velocity moves the character. Both paths end in the landing check
// and the update of previousPosition.
void Character::Move(int32_t tickFraction, int32_t stepMs, float scaledSeconds) {
    // A fully stopped tick leaves position, velocity and contact flags untouched.
    if (scaledSeconds == 0.0f) {
        return;
    }
    moveSpeedFixed = FixedMath::ToFixed(moveSpeed);
    gravityScaleFixed = FixedMath::ToFixed(gravityScale);
    currentMoveSpeed = moving ? engine::MulToIntF(static_cast<float>(moveSpeedFixed), speedMultiplier) : 0;
    // Animation or parenting may have moved the transform since the last tick.
    position = FixInt3::FromVector3(get_transform()->get_position());

    if (motionActive) {
        StepScriptedMotion(tickFraction, stepMs);
    } else {
        // The wall, ground and ceiling flags read here come from the previous step, since the
        // probes run only after the position has been advanced.
        UpdateVelocity(stepMs);
        SumZoneVelocity();
        if (!tumbling) {
            // Each part is truncated on its own before adding: 75 and 75 over 20 ms give 1 + 1 =
            // 2, not 3. Zone velocity moves the position but is never added to velocity, so it
            // doesn't build up.
            position.x = engine::WrapAdd(
                position.x, engine::WrapAdd(PerStep(velocity.x, stepMs), PerStep(zoneVelocity.x, stepMs)));
            position.y = engine::WrapAdd(
                position.y, engine::WrapAdd(PerStep(velocity.y, stepMs), PerStep(zoneVelocity.y, stepMs)));
            ResolveCollisions(velocity, position, true);
        } else {
            StepTumble(stepMs);
        }
        // The corrections run in this order on the resolved position, and the transform is written
        // once at the end. ClampToRange still needs the old previousPosition to tell which way the
        // character went.
        CheckGroundCrossing(position, velocity);
        ClampToRange(position, previousPosition);
        ClampToArena(position);
        get_transform()->set_position(position.ToVector3());
    }

    CheckLanding();
    // Has to come last, because the probes, the ground crossing and the range clamp all measure
    // from it.
    previousPosition = position;
}

// Horizontal velocity is rebuilt from nothing at each step, while vertical velocity accumulates
// gravity.
void Character::UpdateVelocity(int32_t stepMs) {
    int32_t vx = 0;
    if (!movementLocked) {
        const int32_t s = currentMoveSpeed;
        // A negative speed means walking backwards, so it is the wall behind that stops it. Facing
        // left flips the sign: -3000 becomes +3000.
        if ((s >= 1 && !wallAhead) || (s < 0 && !wallBehind)) {
            vx = facingLeft ? engine::WrapNeg(s) : s;
        }
    }
    if (pushActive) {
        // A push configured to last no time is over at once instead of dividing by its zero duration.
        const int32_t t = pushDuration < 1 ? 1024 : FixedMath::Ratio1024(pushElapsed, pushDuration, false);
        // The push fades linearly: starting at 8000, halfway through its duration t is 512 and the
        // speed 4000. It is added outside the movement lock, so a locked character can still be
        // pushed.
        pushCurrent = FixedMath::Lerp1024(pushStartSpeed, 0, t);
        vx = engine::WrapAdd(vx, pushCurrent);
    }
    velocity.x = vx;

    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const int32_t g = GameRoot::Instance->fixedGravity;
    const int32_t pull = engine::WrapMul(engine::WrapMul(g, stepMs), gravityScaleFixed);
    // Both factors are multiplied in before the one division, to keep precision. With gravity
    // -9810, 20 ms and a scale of 1000, -196200000 / 1000000 truncates to -196.
    const int32_t gravityStep = engine::DivTrunc(pull, FixedMath::ScaleSquared);
    velocity.y = engine::WrapAdd(velocity.y, gravityStep);

    // Without this, gravity would pile up while standing and the character would drop at full
    // speed on stepping off a ledge.
    if ((velocity.y < 0 && grounded) || (velocity.y >= 1 && ceilingHit)) {
        velocity.y = 0;
    }

    if (tumbling) {
        // A falling tumble slows about 2% per 20 ms tick (the shift rounds toward minus infinity) and
        // falls; a bouncing one keeps its speed.
        if (bouncesLeft == 0) {
            // Over 20 ms, 5000 becomes 5000 x 1004 >> 10 = 4902, while -5000 becomes -4903.
            tumbleVelocity.x = engine::WrapMul(engine::WrapSub(1024, stepMs), tumbleVelocity.x) >> 10;
            tumbleVelocity.y = engine::WrapAdd(tumbleVelocity.y, gravityStep);
        }
        OrientBodyToVelocity();
    }
}

// Overlapping zones add up: 1.5 and -0.5 give 1000 in fixed point. The total is replaced at each
// call, so leaving a zone ends its effect at once.
void Character::SumZoneVelocity() {
    const engine::Vector3 at = position.ToVector3();
    FixInt2 sum;
    const auto visit = [&at, &sum](const engine::Ref<VelocityZone>& zone) {
        engine::CheckNotNull(zone->area, "VelocityZone.area");
        // Tests the character's position as a single point and ignores depth, so a body that
        // merely overlaps the area isn't moved.
        if (ObjectUtil::ContainsXY(zone->area->get_bounds(), at.x, at.y)) {
            sum.x = engine::WrapAdd(sum.x, FixedMath::ToFixed(zone->speedX));
            sum.y = engine::WrapAdd(sum.y, FixedMath::ToFixed(zone->speedY));
        }
    };
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    CommonUtils::CollectComponentsInChildren<VelocityZone>(GameRoot::Instance->get_gameObject(), visit,
                                                           false);
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    if (const engine::Ref<StageController> stage = LevelManager::Instance->currentStage) {
        CommonUtils::CollectComponentsInChildren<VelocityZone>(stage->get_gameObject(), visit, false);
    }
    zoneVelocity = sum;
}

// The direction is in world terms, whatever way the character faces. A new push replaces a running
// one and starts again at full speed; pushSpeed and pushDuration are used as they stand.
void Character::StartPush(bool toRight) {
    pushActive = true;
    pushStartSpeed = toRight ? pushSpeed : engine::WrapNeg(pushSpeed);
    pushElapsed = 0;
}

}  // namespace game
