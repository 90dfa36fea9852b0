// SpriteFlash: tints the sprites under it in a colour that fades out; here, starting a flash.
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// The damage path flashes a character white for 0.15 s. Main thread only.
class SpriteFlash : public engine::MonoBehaviour {
    ENGINE_TYPE(SpriteFlash, engine::MonoBehaviour, "Objects.SpriteFlash")

public:
    int32_t flashTicks = 0;
    engine::Color flashColour;
    int32_t flashElapsedTicks = 0;
    bool flashing = false;

    static void Reflect(engine::Reflector<SpriteFlash>& v);

    /// Starts (or restarts) a flash of `colour` lasting `seconds` (whole ticks of the main clock).
    void Flash(const engine::Color& colour, float seconds);
};

}  // namespace game
