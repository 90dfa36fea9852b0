// SpawnTag: the component by which the spawn registry knows an object and the object that spawned it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object/MonoBehaviour.h"

namespace game {

class SpawnTag : public engine::MonoBehaviour {
    ENGINE_TYPE(SpawnTag, engine::MonoBehaviour, "Core.SpawnTag")

public:
    /// The kind name the name queries compare.
    std::string spawnName;
    /// The registry group (set by the registry for spawned objects).
    std::string group;
    /// The registry id (from 1; 0 before registration).
    int32_t id = 0;
    /// The id of the spawning object's tag (0: none); triggers also use it to link two objects.
    int32_t ownerId = 0;

    static void Reflect(engine::Reflector<SpawnTag>& v);
};

/// Marks an object without a character that must be removed before its group counts as defeated.
class DefeatBlocker : public engine::MonoBehaviour {
    ENGINE_TYPE(DefeatBlocker, engine::MonoBehaviour, "Core.DefeatBlocker")
};

}  // namespace game
