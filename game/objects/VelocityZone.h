// VelocityZone: a level area that moves the characters standing in it at a constant extra speed.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "engine/physics/Collider2D.h"

namespace game {

/// Characters whose (x, y) lies inside `area`'s bounds (edges included) add (`speedX`, `speedY`) world
/// units per second to their zone velocity each tick. `area` must be set.
class VelocityZone : public engine::MonoBehaviour {
    ENGINE_TYPE(VelocityZone, engine::MonoBehaviour, "Objects.VelocityZone")

public:
    engine::Ref<engine::Collider2D> area;
    float speedX = 0.0f;
    float speedY = 0.0f;

    static void Reflect(engine::Reflector<VelocityZone>& v) {
        v.field("area", &VelocityZone::area)
            .field("speedX", &VelocityZone::speedX)
            .field("speedY", &VelocityZone::speedY);
    }
};

}  // namespace game
