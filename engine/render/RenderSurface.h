// RenderSurface: the pixels of one texture or of the back buffer (an SDL surface) and its depth buffer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Vector2.h"

namespace engine {

/// How a texture is sampled between texels.
enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
/// How coordinates outside 0..1 are mapped.
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1 };

/// One 32-bit RGBA surface (bytes R, G, B, A), the top row first in memory; the accessors count rows from
/// the bottom, as textures do. Optionally a float depth buffer (1 = far). Owns the SDL surface.
class RenderSurface {
public:
    /// The largest side accepted, and the most pixels (256 MB of colour).
    static constexpr int32_t kMaxSide = 65535;
    static constexpr int64_t kMaxPixels = int64_t{1} << 26;
    /// Whether `width` x `height` is a size surfaces accept.
    static bool IsValidSize(int32_t width, int32_t height) noexcept {
        return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
               int64_t{width} * int64_t{height} <= kMaxPixels;
    }

    /// No pixels (0 x 0).
    RenderSurface() noexcept = default;
    /// `width` x `height` transparent black pixels; raises `ArgumentError` for a size `IsValidSize` refuses
    /// and `InvalidOperationError` when SDL cannot allocate.
    RenderSurface(int32_t width, int32_t height, bool withDepth);
    /// Takes over `surface` (converted to RGBA32); null raises `ArgumentNullError`.
    explicit RenderSurface(SDL_Surface* surface);
    ~RenderSurface();
    RenderSurface(RenderSurface&& other) noexcept;
    RenderSurface& operator=(RenderSurface&& other) noexcept;
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    int32_t get_width() const noexcept { return width_; }
    int32_t get_height() const noexcept { return height_; }
    bool get_hasDepth() const noexcept { return !depth_.empty(); }
    bool get_isEmpty() const noexcept { return surface_ == nullptr; }
    /// The SDL surface (null when empty); its rows are top first.
    SDL_Surface* get_surface() const noexcept { return surface_; }

    /// The pixel at (x, y) counted from the bottom left; the caller keeps inside the surface.
    Color32 GetPixel(int32_t x, int32_t y) const noexcept;
    void SetPixel(int32_t x, int32_t y, Color32 value) noexcept;
    /// The depth at (x, y) from the bottom left; 1 without a depth buffer.
    float GetDepth(int32_t x, int32_t y) const noexcept;
    void SetDepth(int32_t x, int32_t y, float value) noexcept;

    /// Every pixel set to `value`.
    void Clear(Color32 value) noexcept;
    /// Every depth set to 1 (far).
    void ClearDepth() noexcept;

    /// The colour at `uv` (0..1 from the bottom left) by `filter` and `wrap`; transparent black when empty.
    Color Sample(Vector2 uv, FilterMode filter, TextureWrapMode wrap) const noexcept;
    /// A deep copy.
    RenderSurface Clone() const;

private:
    uint8_t* PixelAt(int32_t x, int32_t y) const noexcept;

    SDL_Surface* surface_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<float> depth_;
};

}  // namespace engine
