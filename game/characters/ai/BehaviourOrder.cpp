// Building an order's behaviour.
#include "game/characters/ai/BehaviourOrder.h"

#include <utility>

#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/BehaviourController.h"

namespace game {

// Holds an order's type and names; `behaviour` stays null until `Build` runs.
BehaviourOrder::BehaviourOrder(int32_t orderType, std::string settingsName, std::string target)
    : type(orderType), name(std::move(settingsName)), targetName(std::move(target)) {}

// Replaces an earlier behaviour for this copy only. Null for an unknown type, which `AddOrder`
// rejects beforehand.
void BehaviourOrder::Build(const engine::Ref<engine::GameObject>& owner) {
    behaviour = BehaviourController::CreateBehaviour(type, name, owner);
}

}  // namespace game
