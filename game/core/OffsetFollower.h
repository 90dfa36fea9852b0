// OffsetFollower: keeps its object at a fixed offset in another object's local space every frame.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// Placed on scene objects; presentation only (it follows in frames, not ticks).
class OffsetFollower : public engine::MonoBehaviour {
    ENGINE_TYPE(OffsetFollower, engine::MonoBehaviour, "Core.OffsetFollower")

public:
    /// Required: without it every frame fails with `NullReferenceError`.
    engine::Ref<engine::Transform> target;
    /// In the target's local space: scaled, rotated and moved by it.
    engine::Vector3 offset;
    /// Also take the target's world rotation.
    bool copyRotation = false;

    static void Reflect(engine::Reflector<OffsetFollower>& v);

    void Update() override;
};

}  // namespace game
