// Colour interpolation and comparison.
#include "engine/math/Color.h"

#include "engine/math/Mathf.h"

namespace engine {

// Blends each channel separately, with Lerp only limiting t before LerpUnclamped does the work,
// and compares colours either channel by channel or by summed squared difference.
Color Color::Lerp(const Color& from, const Color& to, float t) noexcept {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}

Color Color::LerpUnclamped(const Color& from, const Color& to, float t) noexcept {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

bool Color::Equals(const Color& other) const noexcept {
    return Mathf::SameValue(r, other.r) && Mathf::SameValue(g, other.g) && Mathf::SameValue(b, other.b) &&
           Mathf::SameValue(a, other.a);
}

bool operator==(const Color& x, const Color& y) noexcept {
    const Color d = x - y;
    // A NaN channel makes the sum NaN, so the result is false.
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}

}  // namespace engine
