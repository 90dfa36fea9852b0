// Gyroscope: the device's motion sensor as the engine reports it (a source may set it; defaults otherwise).
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

/// Reached through `Input::get_gyro()`; main thread only. Without a sensor it reads no motion, gravity
/// straight down the screen's back and no rotation.
class Gyroscope {
public:
    /// Whether the game asked for the sensor (false at start); the values do not depend on it.
    bool get_enabled() const noexcept { return enabled_; }
    void set_enabled(bool value) noexcept { enabled_ = value; }
    /// Acceleration the user gives the device, in g; zero by default.
    Vector3 get_userAcceleration() const noexcept { return userAcceleration_; }
    /// Gravity in the device's frame, in g; (0, 0, -1) by default.
    Vector3 get_gravity() const noexcept { return gravity_; }
    /// The device's rotation; identity by default.
    Quaternion get_attitude() const noexcept { return attitude_; }

    /// A source's reading (finite values; the input module checks them).
    void SetReading(const Vector3& userAcceleration, const Vector3& gravity,
                    const Quaternion& attitude) noexcept {
        userAcceleration_ = userAcceleration;
        gravity_ = gravity;
        attitude_ = attitude;
    }

private:
    bool enabled_ = false;
    Vector3 userAcceleration_;
    Vector3 gravity_{0.0f, 0.0f, -1.0f};
    Quaternion attitude_{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace engine
