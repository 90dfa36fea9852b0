// The spawn-count condition.
#include "game/characters/ai/SpawnCountCondition.h"

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "game/core/SpawnRegistry.h"

namespace game {

// Limits a behaviour by how many listed units the spawn registry counts; owner and target play no
// part. With `maxCount` 3, counts of 1 and 2 pass and 2 and 2 fail.
void SpawnCountCondition::Reflect(engine::Reflector<SpawnCountCondition>& v) {
    v.field("names", &SpawnCountCondition::names).field("maxCount", &SpawnCountCondition::maxCount);
}

bool SpawnCountCondition::Check(const engine::Ref<engine::GameObject>&,
                                const engine::Ref<engine::GameObject>&) {
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    int32_t sum = 0;
    for (const std::string& name : names) {
        // A name listed twice is counted twice.
        sum = engine::WrapAdd(sum, SpawnRegistry::Instance->CountByName(name));
    }
    return maxCount >= sum;
}

}  // namespace game
