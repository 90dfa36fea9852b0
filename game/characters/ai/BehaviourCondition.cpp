// The condition that always holds.
#include "game/characters/ai/BehaviourCondition.h"

namespace game {

bool BehaviourCondition::Check(const engine::Ref<engine::GameObject>&,
                               const engine::Ref<engine::GameObject>&) {
    return true;
}

}  // namespace game
