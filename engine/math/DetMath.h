// Deterministic double-precision trigonometry: the same bits on every compiler, library and machine.
#pragma once

namespace engine::detmath {

/// Sine of `x` radians; NaN for NaN or infinite input. Error below 1 ulp over the whole range.
double Sin(double x) noexcept;
/// Cosine of `x` radians; NaN for NaN or infinite input.
double Cos(double x) noexcept;
/// Tangent of `x` radians; NaN for NaN or infinite input.
double Tan(double x) noexcept;
/// Arc sine in radians, [-pi/2, pi/2]; NaN outside [-1, 1].
double Asin(double x) noexcept;
/// Arc cosine in radians, [0, pi]; NaN outside [-1, 1].
double Acos(double x) noexcept;
/// Arc tangent in radians, (-pi/2, pi/2).
double Atan(double x) noexcept;
/// Angle of the point (x, y) in radians, [-pi, pi], with the usual signed-zero and infinity cases.
double Atan2(double y, double x) noexcept;

/// Sine of `degrees`, reduced exactly in degrees first: exactly 0 or +-1 at every multiple of 90.
double SinDeg(double degrees) noexcept;
/// Cosine of `degrees`, reduced exactly in degrees first: exactly 0 or +-1 at every multiple of 90.
double CosDeg(double degrees) noexcept;

}  // namespace engine::detmath
