// TriggerContactHelper: per-tick contact tracking of one trigger collider; here, its shared list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/Ref.h"

namespace engine {
class Collider2D;
}

namespace game {

class TriggerContactHelper {
public:
    /// Every collider of the level, rebuilt once per tick, and the tick it was built at (-1: none).
    static std::vector<engine::Ref<engine::Collider2D>> AllColliders;
    static int32_t LastTick;

    /// Forces a rebuild at the next update; the clock calls it when it restarts.
    static void ResetStatics();
};

}  // namespace game
