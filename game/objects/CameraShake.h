// CameraShake: shakes its object for a number of ticks; here, starting and stopping a shake.
#pragma once

#include <cstdint>

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// On the camera object it shakes the view; other objects carry it to shake themselves. Main thread only.
class CameraShake : public engine::MonoBehaviour {
    ENGINE_TYPE(CameraShake, engine::MonoBehaviour, "Objects.CameraShake")

public:
    int32_t shakeTicks = 0;
    /// World units: the largest offset on each axis.
    float shakeMagnitude = 0.0f;
    bool shaking = false;
    engine::Vector3 restLocalPosition;
    int32_t shakeElapsedTicks = 0;

    static void Reflect(engine::Reflector<CameraShake>& v);

    /// Shakes for `seconds` (whole ticks of the main clock, truncated) at `magnitude`. A shake started
    /// during another replaces its length and magnitude and restarts its count but keeps the rest
    /// position the first one took. Needs the main clock.
    void Shake(float seconds, float magnitude);
    /// Ends the shake where it stands.
    void Stop() { shaking = false; }
    /// Ends the shake where it stands and clears its count.
    void StopAndClear() {
        shaking = false;
        shakeElapsedTicks = 0;
    }
};

}  // namespace game
