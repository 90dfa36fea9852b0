// SpawnCountCondition: holds while few enough units of the listed spawn names are out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/characters/ai/BehaviourCondition.h"

namespace game {

class SpawnCountCondition : public BehaviourCondition {
    ENGINE_TYPE(SpawnCountCondition, BehaviourCondition, "Characters.SpawnCountCondition")

public:
    std::vector<std::string> names;
    int32_t maxCount = 0;

    static void Reflect(engine::Reflector<SpawnCountCondition>& v);

    /// `maxCount` >= the registry's count of every listed name, summed. Needs the spawn registry.
    bool Check(const engine::Ref<engine::GameObject>& owner,
               const engine::Ref<engine::GameObject>& target) override;
};

}  // namespace game
