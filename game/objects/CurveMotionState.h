// CurveMotionState: the state behaviour that runs a character's armed curve motion while its state plays.
#pragma once

#include <string>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/math/AnimationCurve.h"

namespace game {

class Character;

/// The character keeps it as its curve runner and arms it with the curves of a heavy hit or a death.
class CurveMotionState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(CurveMotionState, engine::StateMachineBehaviour, "Objects.CurveMotionState")

public:
    /// The state played when the motion finishes.
    std::string exitStateName;
    /// Set by the character when it starts.
    engine::Ref<Character> owner;
    float duration = 0.0f;
    engine::AnimationCurve curveX;
    engine::AnimationCurve curveY;
    bool armed = false;

    static void Reflect(engine::Reflector<CurveMotionState>& v);

    /// Stores the curves and their seconds; the motion starts when the state is next entered.
    void Arm(const engine::AnimationCurve& x, const engine::AnimationCurve& y, float seconds);
    /// When armed: the owner's curve motion starts and the arming is used up.
    void OnStateEnter(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                      int32_t layerIndex) override;
    /// Leaving the state ends the owner's curve motion without its follow-up.
    void OnStateExit(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                     int32_t layerIndex) override;
    /// The motion is over: the owner's curve motion stops and the owner plays `exitStateName`.
    void Finish();
};

}  // namespace game
