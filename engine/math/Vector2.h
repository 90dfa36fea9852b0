// Two-component float vector (2D positions, directions, UI sizes).
#pragma once

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;

    /// All zero.
    constexpr Vector2() noexcept = default;
    /// From the two components.
    constexpr Vector2(float valueX, float valueY) noexcept : x(valueX), y(valueY) {}

    /// Length (square root of the squared length).
    float get_magnitude() const noexcept;
    /// Squared length (no square root).
    float get_sqrMagnitude() const noexcept { return x * x + y * y; }
    /// Unit vector in the same direction; zero when the length is at most 1e-5.
    Vector2 get_normalized() const noexcept;
    /// Scales this vector to unit length, or sets it to zero when the length is at most 1e-5.
    void Normalize() noexcept;
    /// Exact component equality (NaN equals NaN, 0 equals -0).
    bool Equals(const Vector2& other) const noexcept;

    /// Sum of the component products.
    static float Dot(const Vector2& a, const Vector2& b) noexcept { return a.x * b.x + a.y * b.y; }
    /// Length of a - b.
    static float Distance(const Vector2& a, const Vector2& b) noexcept;
    /// a + (b - a) * t with t clamped to [0, 1].
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) noexcept;
    /// a + (b - a) * t for any t.
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) noexcept;
    /// current moved toward target by at most maxDistanceDelta, never past it.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target,
                               float maxDistanceDelta) noexcept;
    /// Unsigned angle between the two directions in degrees, [0, 180]; 0 if either is (nearly) zero.
    static float Angle(const Vector2& from, const Vector2& to) noexcept;
    /// Component-wise product.
    static Vector2 Scale(const Vector2& a, const Vector2& b) noexcept { return {a.x * b.x, a.y * b.y}; }
    /// Component-wise smaller and larger values.
    static Vector2 Min(const Vector2& a, const Vector2& b) noexcept;
    static Vector2 Max(const Vector2& a, const Vector2& b) noexcept;

    /// Component-wise sum and difference, negation, scaling by a float.
    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) noexcept {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) noexcept {
        return {a.x - b.x, a.y - b.y};
    }
    friend constexpr Vector2 operator-(const Vector2& a) noexcept { return {-a.x, -a.y}; }
    /// Component-wise product and quotient.
    friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) noexcept {
        return {a.x * b.x, a.y * b.y};
    }
    friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) noexcept {
        return {a.x / b.x, a.y / b.y};
    }
    friend constexpr Vector2 operator*(const Vector2& a, float d) noexcept { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, const Vector2& a) noexcept { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(const Vector2& a, float d) noexcept { return {a.x / d, a.y / d}; }
    /// In-place forms of the operators.
    Vector2& operator+=(const Vector2& b) noexcept { return *this = *this + b; }
    Vector2& operator-=(const Vector2& b) noexcept { return *this = *this - b; }
    Vector2& operator*=(float d) noexcept { return *this = *this * d; }
    Vector2& operator/=(float d) noexcept { return *this = *this / d; }
    /// Approximate: squared distance below 1e-10.
    friend bool operator==(const Vector2& a, const Vector2& b) noexcept {
        return (a - b).get_sqrMagnitude() < 1e-10f;
    }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

}  // namespace engine
