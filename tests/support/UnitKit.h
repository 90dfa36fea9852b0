// Test kit for the unit AI: the project's tags, unit animators with an alert state, units with their
// behaviour controller and vitals, and a loaded stage, built in code.
#pragma once

#include <string>
#include <string_view>

#include "engine/animation/AnimatorOverrideController.h"
#include "game/core/SharedNames.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
class BehaviourController;
class StageController;
}  // namespace game

namespace testkit {

/// The tags of the shipped project settings (Player, Ally, Enemy, Stage, Despawn, Preview, Mirror).
void InstallProjectTags();

/// An override controller over `CharacterController()`'s parameters, clips and base layer plus an
/// "Alert" state playing base clip "Alert" (1 s). `alertSeconds` > 0 overrides that clip with one that
/// long; `upperSeconds` > 0 adds a second layer "Upper" whose only state plays a clip that long.
engine::Ref<engine::AnimatorOverrideController> UnitAnimator(float alertSeconds = 0.0f,
                                                             float upperSeconds = 0.0f);

/// What `AddUnit` puts on the unit.
struct UnitParts {
    std::string tag = game::SharedNames::kEnemyTag;
    float alertSeconds = 0.0f;
    float upperSeconds = 0.0f;
    /// The character (without a controller of its own the animator plays `UnitAnimator`); EnemyBody by
    /// default.
    CharacterParts character = [] {
        CharacterParts parts;
        parts.layer = 13;
        return parts;
    }();
    bool vitals = true;
};

/// Makes `tree[name]` (laid out by `CharacterLayout`) a unit before it goes live: a character playing
/// `UnitAnimator` (or the parts' controller), its tag, `Vitals` and a `BehaviourController` (returned: fill
/// in its settings and definitions before the scene goes live).
engine::Ref<game::BehaviourController> AddUnit(const ObjectTree& tree, std::string_view name,
                                               const UnitParts& parts = {});

/// `tree[name]` becomes the loaded stage: a `StageController` set as the current stage of the level
/// manager on "Managers" (`PopulateCore` put it there).
engine::Ref<game::StageController> AddStage(const ObjectTree& tree, std::string_view name);

}  // namespace testkit
