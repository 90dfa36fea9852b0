// RGBA colour with float channels, nominally in [0, 1] (not clamped).
#pragma once

namespace engine {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color white;
    static const Color black;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    static const Color clear;

    /// Transparent black.
    constexpr Color() noexcept = default;
    /// From the four channels.
    constexpr Color(float valueR, float valueG, float valueB, float valueA) noexcept
        : r(valueR), g(valueG), b(valueB), a(valueA) {}
    /// Opaque: a = 1.
    constexpr Color(float valueR, float valueG, float valueB) noexcept
        : r(valueR), g(valueG), b(valueB), a(1.0f) {}

    /// a + (b - a) * t per channel with t clamped to [0, 1].
    static Color Lerp(const Color& from, const Color& to, float t) noexcept;
    /// from + (to - from) * t for any t.
    static Color LerpUnclamped(const Color& from, const Color& to, float t) noexcept;
    /// Exact channel equality (NaN equals NaN, 0 equals -0).
    bool Equals(const Color& other) const noexcept;

    /// Channel-wise sum and difference.
    friend constexpr Color operator+(const Color& x, const Color& y) noexcept {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(const Color& x, const Color& y) noexcept {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    /// Channel-wise product (tinting).
    friend constexpr Color operator*(const Color& x, const Color& y) noexcept {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    /// Every channel (alpha too) scaled.
    friend constexpr Color operator*(const Color& x, float d) noexcept {
        return {x.r * d, x.g * d, x.b * d, x.a * d};
    }
    friend constexpr Color operator*(float d, const Color& x) noexcept {
        return {x.r * d, x.g * d, x.b * d, x.a * d};
    }
    friend constexpr Color operator/(const Color& x, float d) noexcept {
        return {x.r / d, x.g / d, x.b / d, x.a / d};
    }
    /// Approximate: squared distance over the four channels below 1e-10.
    friend bool operator==(const Color& x, const Color& y) noexcept;
};

inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
