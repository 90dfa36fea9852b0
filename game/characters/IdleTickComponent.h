// IdleTickComponent: holds a place on the tick clock without doing anything there.
#pragma once

#include <string>

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Its empty handler is registered under its object key while it is enabled. Main thread only.
class IdleTickComponent : public engine::MonoBehaviour {
    ENGINE_TYPE(IdleTickComponent, engine::MonoBehaviour, "Characters.IdleTickComponent")

public:
    std::string ObjectKey;

    static void Reflect(engine::Reflector<IdleTickComponent>& v);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTick(float seconds) { (void)seconds; }
};

}  // namespace game
