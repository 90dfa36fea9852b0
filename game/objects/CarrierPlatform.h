// CarrierPlatform: a piece of ground that carries the characters on it (they become its children).
#pragma once

#include <cstdint>

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Mode 0 carries a character found standing on it by the ground-crossing check or placed on it; mode 1
/// carries a character that lands on it.
class CarrierPlatform : public engine::MonoBehaviour {
    ENGINE_TYPE(CarrierPlatform, engine::MonoBehaviour, "Objects.CarrierPlatform")

public:
    int32_t carryMode = 0;

    static void Reflect(engine::Reflector<CarrierPlatform>& v) {
        v.field("carryMode", &CarrierPlatform::carryMode);
    }
};

}  // namespace game
