// The range and chance tests of behaviour settings.
#include "game/characters/ai/BehaviourSettings.h"

#include "game/core/FixedMath.h"

namespace game {

void BehaviourSettings::Init() {
    rangeXFixed = FixInt2::FromFloats(rangeX.x, rangeX.y);
    rangeYFixed = FixInt2::FromFloats(rangeY.x, rangeY.y);
    chanceFixed = FixedMath::ToFixed(chance);
}

bool BehaviourSettings::TestFloat(float dx, float dy) const {
    // Written as "inside" so that a NaN distance fails.
    const bool inside = dx >= rangeX.x && dx <= rangeX.y && dy >= rangeY.x && dy <= rangeY.y;
    if (!inside) {
        return false;
    }
    return FixedMath::RandomRange(0.0f, 1.0f) < chance;
}

bool BehaviourSettings::TestFixed(int32_t dx, int32_t dy) const {
    if (dx < rangeXFixed.x || dx > rangeXFixed.y || dy < rangeYFixed.x || dy > rangeYFixed.y) {
        return false;
    }
    return FixedMath::RandomInt(0, FixedMath::Scale) < chanceFixed;
}

}  // namespace game
