// The stage's serialized fields.
#include "game/levels/StageController.h"

namespace game {

void StageController::Reflect(engine::Reflector<StageController>& v) {
    v.field("levelName", &StageController::levelName)
        .field("useStoredViewBounds", &StageController::useStoredViewBounds)
        .field("boundsMin", &StageController::boundsMin)
        .field("boundsMax", &StageController::boundsMax);
}

}  // namespace game
