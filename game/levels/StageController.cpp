// The stage's serialized fields and the players' entry points.
#include "game/levels/StageController.h"

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"

namespace game {

void StageController::Reflect(engine::Reflector<StageController>& v) {
    v.field("levelName", &StageController::levelName)
        .field("spawnPoints", &StageController::spawnPoints)
        .field("useStoredViewBounds", &StageController::useStoredViewBounds)
        .field("keepCharactersInBounds", &StageController::keepCharactersInBounds)
        .field("boundsMin", &StageController::boundsMin)
        .field("boundsMax", &StageController::boundsMax);
}

engine::Vector3 StageController::GetPlayerSpawnPosition(int32_t index) const {
    if (spawnPoints.empty() || index < 0) {
        return engine::Vector3::zero;
    }
    const engine::Ref<engine::Transform>& point =
        spawnPoints[static_cast<size_t>(engine::ModTrunc(index, static_cast<int32_t>(spawnPoints.size())))];
    engine::CheckNotNull(point, "StageController.spawnPoints");
    return point->get_position();
}

}  // namespace game
