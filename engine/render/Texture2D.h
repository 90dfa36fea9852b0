// Texture2D: an image made at run time or decoded from PNG bytes, readable and writable by pixel.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

/// Pixel formats of `Texture2D`; all are stored as 32-bit RGBA, `RGB24` keeps alpha at 1.
enum class TextureFormat : int32_t { RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };

/// Pixels count from the bottom left. Counted by `RenderStats` (`RenderResource::Texture2D`).
class Texture2D final : public Texture {
    ENGINE_TYPE(Texture2D, Texture, "Engine.Texture2D")

public:
    /// A 2 x 2 RGBA32 texture (the type registry's default; content does not make textures).
    Texture2D();
    /// `width` x `height` transparent black (opaque black for `RGB24`) pixels; a
    /// a size `RenderSurface::IsValidSize` refuses raises `ArgumentError`. Mipmaps are accepted and not kept.
    Texture2D(int32_t width, int32_t height, TextureFormat format = TextureFormat::RGBA32,
              bool mipmaps = false);
    ~Texture2D() override;

    TextureFormat get_format() const noexcept { return format_; }

    /// The pixel at (x, y) from the bottom left; outside the texture by the wrap mode.
    Color GetPixel(int32_t x, int32_t y) const;
    /// Sets one pixel; outside the texture nothing happens.
    void SetPixel(int32_t x, int32_t y, const Color& color);
    /// Every pixel, rows from the bottom, left to right.
    std::vector<Color32> GetPixels32() const;
    /// Replaces every pixel (same order); a count other than width x height raises `ArgumentError`.
    void SetPixels32(std::span<const Color32> colors);
    /// Copies `source` (pixels from the bottom left of `RenderTexture.active`, or of the back buffer
    /// when none is active) to (`destX`, `destY`) of this texture. The rectangle is clipped to the source
    /// and to this texture: only the overlap is copied.
    void ReadPixels(const Rect& source, int32_t destX, int32_t destY);
    /// Pixel changes are visible at once; kept for the callers' sake.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    /// Replaces size and pixels with the decoded PNG image; bytes that are not a PNG of a size textures
    /// accept, or do not decode, return false and leave the texture as it was.
    bool LoadImage(std::span<const uint8_t> bytes);
    /// The pixels as PNG bytes (RGB for `RGB24`, else RGBA).
    std::vector<uint8_t> EncodeToPNG() const;

private:
    TextureFormat format_ = TextureFormat::RGBA32;
};

}  // namespace engine
