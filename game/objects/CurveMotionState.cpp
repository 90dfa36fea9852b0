// The curve runner's arming.
#include "game/objects/CurveMotionState.h"

#include "game/characters/Character.h"

namespace game {

void CurveMotionState::Reflect(engine::Reflector<CurveMotionState>& v) {
    v.field("exitStateName", &CurveMotionState::exitStateName)
        .runtimeField("owner", &CurveMotionState::owner)
        .runtimeField("duration", &CurveMotionState::duration)
        .runtimeField("armed", &CurveMotionState::armed);
}

void CurveMotionState::Arm(const engine::AnimationCurve& x, const engine::AnimationCurve& y, float seconds) {
    curveX = x;
    curveY = y;
    duration = seconds;
    armed = true;
}

}  // namespace game
