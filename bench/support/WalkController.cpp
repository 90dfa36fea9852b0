// The benchmarks' walk controller.
#include "bench/support/WalkController.h"

#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/math/AnimationCurve.h"

namespace benchkit {
namespace {

// Builds a two-state controller in code. WalkClip makes a looping clip, WalkState makes a state
// with one conditional transition, and WalkController joins them, adding the parameter and clips
// before the layer that refers to them. The links are plain strings, so clip, state and parameter
// names must agree across the three functions.
engine::Ref<engine::AnimationClip> WalkClip(const std::string& name, float height) {
    engine::Ref<engine::AnimationClip> clip = engine::NewObject<engine::AnimationClip>();
    clip->set_name(name);
    clip->set_length(1.0f);
    clip->set_isLooping(true);
    engine::AnimationCurve bob;
    // The bob starts and ends at 0 with its peak halfway, so position joins up when the clip
    // repeats. The scale track below instead climbs from 1 to 1.1 and starts over.
    bob.AddKey(engine::Keyframe(0.0f, 0.0f));
    bob.AddKey(engine::Keyframe(0.5f, height));
    bob.AddKey(engine::Keyframe(1.0f, 0.0f));
    clip->SetCurve("Body#Transform.localPosition.y", bob);
    clip->SetCurve("Body#Transform.localScale.y", engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.1f));
    engine::AnimationEvent step;
    step.time = 0.5f;
    step.functionName = "Step";
    clip->AddEvent(step);
    return clip;
}

engine::AnimatorState WalkState(const std::string& name, const std::string& to,
                                engine::AnimatorConditionMode mode) {
    engine::AnimatorState state;
    state.name = name;
    // The state's name doubles as its clip's name, so a state "Run" needs a clip made by
    // WalkClip("Run", ...).
    state.clip = name;
    engine::AnimatorStateTransition transition;
    transition.destinationState = to;
    engine::AnimatorCondition condition;
    condition.parameter = "running";
    condition.mode = mode;
    transition.conditions.push_back(condition);
    state.transitions.push_back(transition);
    return state;
}

}  // namespace

engine::Ref<engine::AnimatorController> WalkController() {
    engine::Ref<engine::AnimatorController> controller = engine::NewObject<engine::AnimatorController>();
    controller->set_name("Walk");
    controller->AddParameter("running", engine::AnimatorControllerParameterType::Bool);
    controller->AddClip(WalkClip("Idle", 0.05f));
    controller->AddClip(WalkClip("Run", 0.2f));
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    // The two conditions are opposites on "running": true takes Idle to Run, false takes Run back
    // to Idle.
    layer.states.push_back(WalkState("Idle", "Run", engine::AnimatorConditionMode::If));
    layer.states.push_back(WalkState("Run", "Idle", engine::AnimatorConditionMode::IfNot));
    controller->AddLayer(layer);
    return controller;
}

}  // namespace benchkit
