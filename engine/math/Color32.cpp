// Conversions between byte and float colours.
#include "engine/math/Color32.h"

#include "engine/base/Arithmetic.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Converts channel by channel; clamping before scaling keeps the rounded value within a byte, so
// 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float channel) noexcept {
    return static_cast<uint8_t>(TruncToInt32(Mathf::Round(Mathf::Clamp01(channel) * 255.0f)));
}

}  // namespace

Color32::Color32(const Color& c) noexcept : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32::operator Color() const noexcept {
    // The float divisor avoids integer division, which would truncate fractions to 0.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

}  // namespace engine
