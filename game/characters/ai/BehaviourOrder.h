// BehaviourOrder: a queued order of a unit's AI: a behaviour type, its settings name and a target name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/object/GameObject.h"
#include "engine/object/Reflector.h"

namespace game {

class BehaviourBase;

/// Copies share the built behaviour. Edited in the inspector as a unit's initial orders (type, name,
/// target name); `behaviour` exists only at run time.
struct BehaviourOrder {
    static constexpr const char* kRecordName = "BehaviourOrder";

    /// A `BehaviourType` code.
    int32_t type = 0;
    /// The settings entry name handed to the behaviour.
    std::string name;
    /// Resolves the unit's target while the order is at the head of the queue.
    std::string targetName;
    /// Built when the order is queued.
    std::shared_ptr<BehaviourBase> behaviour;

    BehaviourOrder() = default;
    BehaviourOrder(int32_t orderType, std::string settingsName, std::string target);

    static void Reflect(engine::Reflector<BehaviourOrder>& v) {
        v.field("type", &BehaviourOrder::type)
            .field("name", &BehaviourOrder::name)
            .field("targetName", &BehaviourOrder::targetName);
    }

    /// `behaviour` = `BehaviourController::CreateBehaviour(type, name, owner)` (its errors propagate).
    void Build(const engine::Ref<engine::GameObject>& owner);
};

}  // namespace game
