// AfterimageTrail: the fading copies a character leaves behind while it dashes; here, its switch.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

class AfterimageTrail : public engine::MonoBehaviour {
    ENGINE_TYPE(AfterimageTrail, engine::MonoBehaviour, "Objects.AfterimageTrail")

public:
    /// Switches the trail on or off; `get_TrailEnabled` reports the last switch.
    void SetTrailEnabled(bool on) noexcept { trailEnabled = on; }
    bool get_TrailEnabled() const noexcept { return trailEnabled; }

private:
    bool trailEnabled = false;
};

}  // namespace game
