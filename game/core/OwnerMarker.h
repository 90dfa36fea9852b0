// OwnerMarker: marks the object that owns what is spawned under it (effects, projectiles).
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

/// `GameRoot::FindOwnerTransform` returns the nearest marked object on the way up.
class OwnerMarker : public engine::MonoBehaviour {
    ENGINE_TYPE(OwnerMarker, engine::MonoBehaviour, "Core.OwnerMarker")
};

}  // namespace game
