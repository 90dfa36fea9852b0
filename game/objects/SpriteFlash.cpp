// Starting a sprite flash.
#include "game/objects/SpriteFlash.h"

#include "engine/base/Exception.h"
#include "game/core/TickScheduler.h"

namespace game {

// Flash only records the colour, the length in ticks and a zeroed elapsed count; it draws nothing
// itself.
void SpriteFlash::Reflect(engine::Reflector<SpriteFlash>& v) {
    v.runtimeField("flashTicks", &SpriteFlash::flashTicks)
        .runtimeField("flashColour", &SpriteFlash::flashColour)
        .runtimeField("flashElapsedTicks", &SpriteFlash::flashElapsedTicks)
        .runtimeField("flashing", &SpriteFlash::flashing);
}

void SpriteFlash::Flash(const engine::Color& colour, float seconds) {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    flashing = true;
    // A restart during a running flash counts from zero again, so the new flash gets its full
    // length.
    flashElapsedTicks = 0;
    flashColour = colour;
    flashTicks = TickScheduler::Instance->SecondsToTicks(seconds);
}

}  // namespace game
