// RGBA colour with byte channels (pixels, palettes).
#pragma once

#include <cstdint>

#include "engine/math/Color.h"

namespace engine {

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    /// Transparent black.
    constexpr Color32() noexcept = default;
    /// From the four channels.
    constexpr Color32(uint8_t valueR, uint8_t valueG, uint8_t valueB, uint8_t valueA) noexcept
        : r(valueR), g(valueG), b(valueB), a(valueA) {}
    /// Each channel clamped to [0, 1], times 255, rounded to nearest (halves to even); NaN gives 0.
    Color32(const Color& c) noexcept;
    /// Each channel divided by 255.
    operator Color() const noexcept;
};

}  // namespace engine
