// PngCodec: PNG bytes to pixels (SDL2_image) and pixels to PNG bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/RenderSurface.h"

namespace engine {

class PngCodec {
public:
    /// Decodes the PNG `bytes` into `out`; false, `out` untouched, when they are not a PNG, do not decode,
    /// or their header gives a size `RenderSurface::IsValidSize` refuses (checked before decoding, so a
    /// forged header costs no memory).
    static bool Decode(std::span<const uint8_t> bytes, RenderSurface& out);
    /// The PNG encoding of `surface` (RGB when `dropAlpha`); raises `InvalidOperationError` when
    /// encoding fails or the surface is empty.
    static std::vector<uint8_t> Encode(const RenderSurface& surface, bool dropAlpha);
};

}  // namespace engine
