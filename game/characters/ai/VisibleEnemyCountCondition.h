// VisibleEnemyCountCondition: holds while enough enemy units stand inside the camera's reachable view.
#pragma once

#include <cstdint>

#include "game/characters/ai/BehaviourCondition.h"

namespace game {

class VisibleEnemyCountCondition : public BehaviourCondition {
    ENGINE_TYPE(VisibleEnemyCountCondition, BehaviourCondition, "Characters.VisibleEnemyCountCondition")

public:
    int32_t minCount = 0;

    static void Reflect(engine::Reflector<VisibleEnemyCountCondition>& v);

    /// Counts the enemy-tagged characters with a `BehaviourController` (under the game root, then the
    /// loaded stage) whose x lies in the x range the condition's camera shows from its limits at the
    /// target's depth, edges included; true when that is at least `minCount`. Needs the game root, a
    /// camera and its `CameraController`.
    bool Check(const engine::Ref<engine::GameObject>& owner,
               const engine::Ref<engine::GameObject>& target) override;
};

}  // namespace game
