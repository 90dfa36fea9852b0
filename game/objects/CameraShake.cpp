// Starting a camera shake.
#include "game/objects/CameraShake.h"

#include "game/core/TickScheduler.h"

namespace game {

// Prepares the state of a shake: its length in ticks, its magnitude, a fresh count and the local
// position to rest at.
void CameraShake::Reflect(engine::Reflector<CameraShake>& v) {
    v.runtimeField("shakeTicks", &CameraShake::shakeTicks)
        .runtimeField("shakeMagnitude", &CameraShake::shakeMagnitude)
        .runtimeField("shaking", &CameraShake::shaking)
        .runtimeField("restLocalPosition", &CameraShake::restLocalPosition)
        .runtimeField("shakeElapsedTicks", &CameraShake::shakeElapsedTicks);
}

void CameraShake::Shake(float seconds, float magnitude) {
    shakeTicks = TickScheduler::Instance->SecondsToTicks(seconds);
    shakeMagnitude = magnitude;
    shakeElapsedTicks = 0;
    // A running shake may have displaced the object, so sampling again would turn that offset into
    // the new rest position.
    if (!shaking) {
        restLocalPosition = get_transform()->get_localPosition();
    }
    shaking = true;
}

}  // namespace game
