// The visible-enemy-count condition.
#include "game/characters/ai/VisibleEnemyCountCondition.h"

#include <vector>

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "game/characters/Character.h"
#include "game/characters/ai/BehaviourController.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SharedNames.h"
#include "game/levels/LevelManager.h"
#include "game/objects/CameraController.h"

namespace game {

// Decides whether enough enemies are in view. The camera rig gives a horizontal range at the
// target's depth, candidates come from the game root's hierarchy and the current stage's, and
// those that pass the tag, controller and range tests are counted against the reflected minimum.
void VisibleEnemyCountCondition::Reflect(engine::Reflector<VisibleEnemyCountCondition>& v) {
    v.field("minCount", &VisibleEnemyCountCondition::minCount);
}

bool VisibleEnemyCountCondition::Check(const engine::Ref<engine::GameObject>&,
                                       const engine::Ref<engine::GameObject>& target) {
    engine::CheckNotNull(target, "target");
    const float depth = target->get_transform()->get_position().z;
    const engine::Ref<engine::Camera> camera = ObjectUtil::GetCameraFor(get_gameObject());
    engine::CheckNotNull(camera, "camera");
    const engine::Ref<CameraController> rig = camera->GetComponentInParent<CameraController>();
    engine::CheckNotNull(rig, "CameraController");
    float left = 0.0f;
    float right = 0.0f;
    rig->GetVisibleRangeX(left, right, true, false, depth);

    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    std::vector<engine::Ref<Character>> candidates =
        CommonUtils::GetComponentsInChildrenList<Character>(GameRoot::Instance->get_gameObject(), false);
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    // The level manager must exist, but a stage need not: without one, only characters under the
    // game root are candidates.
    if (LevelManager::Instance->currentStage) {
        const std::vector<engine::Ref<Character>> staged =
            CommonUtils::GetComponentsInChildrenList<Character>(
                LevelManager::Instance->currentStage->get_gameObject(), false);
        // The lists are joined without removing duplicates, so a character found under both roots
        // would count twice.
        candidates.insert(candidates.end(), staged.begin(), staged.end());
    }
    int32_t count = 0;
    for (const engine::Ref<Character>& candidate : candidates) {
        const engine::Ref<engine::GameObject> unit = candidate->get_gameObject();
        if (unit->get_tag() != SharedNames::kEnemyTag || !unit->GetComponent<BehaviourController>()) {
            continue;
        }
        const float x = candidate->get_transform()->get_position().x;
        // Both edges were computed at the target's depth and serve for each candidate, whatever
        // its own z. With a range of -5 to 5, enemies at x -5, 3 and 7 give a count of 2.
        if (left <= x && x <= right) {
            count = engine::WrapAdd(count, 1);
        }
    }
    // A minimum of zero or less holds even with no enemy in view, though the lookups above must
    // still succeed.
    return count >= minCount;
}

}  // namespace game
