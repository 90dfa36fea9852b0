// BehaviourCondition: an extra start test of a unit behaviour, placed in the scene.
#pragma once

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// The base passes every check. A missing object or component a check reads raises
/// `NullReferenceError`, which ends the calling behaviour's test.
class BehaviourCondition : public engine::MonoBehaviour {
    ENGINE_TYPE(BehaviourCondition, engine::MonoBehaviour, "Characters.BehaviourCondition")

public:
    /// `owner` is the unit, `target` its current target (the first player for an approach).
    virtual bool Check(const engine::Ref<engine::GameObject>& owner,
                       const engine::Ref<engine::GameObject>& target);
};

}  // namespace game
