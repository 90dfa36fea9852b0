// The unit AI test kit.
#include "tests/support/UnitKit.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/object/ProjectSettings.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/characters/ai/AlertBehaviour.h"
#include "game/characters/ai/BehaviourController.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"

namespace testkit {

// Builds in code what a unit AI test needs, on top of an object tree that is already laid out.
// AddUnit takes the animator controller from the parts or else from UnitAnimator, then puts the
// character, tag, optional vitals and behaviour controller on one object. AddStage reaches through
// the level manager on "Managers", so that component must exist before the call.
void InstallProjectTags() {
    engine::ProjectSettings::set_tags({"Player", "Ally", "Enemy", "Stage", "Despawn", "Preview", "Mirror"});
}

// States refer to clips by name, so the override can swap the alert clip without touching the
// state. With alertSeconds 2.5 the alert state plays the 2.5 s "alertPose"; with 0 it keeps the 1
// s base clip.
engine::Ref<engine::AnimatorOverrideController> UnitAnimator(float alertSeconds, float upperSeconds) {
    const engine::Ref<engine::AnimatorController> base = CharacterControllerWithoutLayers();
    base->set_name("Unit");
    base->AddClip(MakeClip(game::AlertBehaviour::kAlertAnimation, 1.0f, false));
    engine::AnimatorControllerLayer layer = CharacterBaseLayer();
    engine::AnimatorState alert;
    alert.name = game::AlertBehaviour::kAlertAnimation;
    alert.clip = game::AlertBehaviour::kAlertAnimation;
    layer.states.push_back(alert);
    base->AddLayer(layer);
    if (upperSeconds > 0.0f) {
        base->AddClip(MakeClip("upper", upperSeconds, true));
        engine::AnimatorControllerLayer upper;
        upper.name = "Upper";
        upper.defaultState = "Pose";
        engine::AnimatorState pose;
        pose.name = "Pose";
        pose.clip = "upper";
        upper.states.push_back(pose);
        base->AddLayer(upper);
    }
    const engine::Ref<engine::AnimatorOverrideController> overrides =
        engine::NewObject<engine::AnimatorOverrideController>(
            engine::Ref<engine::RuntimeAnimatorController>(base));
    if (alertSeconds > 0.0f) {
        overrides->SetClip(game::AlertBehaviour::kAlertAnimation, MakeClip("alertPose", alertSeconds, false));
    }
    return overrides;
}

engine::Ref<game::BehaviourController> AddUnit(const ObjectTree& tree, std::string_view name,
                                               const UnitParts& parts) {
    // Works on a copy, so the fallback controller stays out of the caller's parts: reusing one
    // UnitParts without a controller builds a new one for each unit.
    CharacterParts character = parts.character;
    if (!character.controller) {
        character.controller = UnitAnimator(parts.alertSeconds, parts.upperSeconds);
    }
    AddCharacter(tree, name, character);
    const engine::Ref<engine::GameObject> unit = tree[name];
    unit->set_tag(parts.tag);
    if (parts.vitals) {
        unit->AddComponent<game::Vitals>();
    }
    return unit->AddComponent<game::BehaviourController>();
}

engine::Ref<game::StageController> AddStage(const ObjectTree& tree, std::string_view name) {
    const engine::Ref<game::StageController> stage = tree.Add<game::StageController>(name);
    // A later call replaces the current stage but leaves the earlier StageController on its
    // object.
    tree["Managers"]->GetComponent<game::LevelManager>()->currentStage = stage;
    return stage;
}

}  // namespace testkit
