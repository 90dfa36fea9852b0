// PngCodec: image bytes to pixels (SDL2_image) and pixels to PNG bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/RenderSurface.h"

namespace engine {

class PngCodec {
public:
    /// Decodes `bytes` (PNG or another format SDL2_image reads) into `out`; false, `out` untouched, when
    /// they do not decode or its size is one `RenderSurface::IsValidSize` refuses.
    static bool Decode(std::span<const uint8_t> bytes, RenderSurface& out);
    /// The PNG encoding of `surface` (RGB when `dropAlpha`); raises `InvalidOperationError` when
    /// encoding fails or the surface is empty.
    static std::vector<uint8_t> Encode(const RenderSurface& surface, bool dropAlpha);
};

}  // namespace engine
