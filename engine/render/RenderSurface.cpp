// Pixel storage, bottom-left addressing and sampling.
#include "engine/render/RenderSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Stores colour in an SDL surface and depth in a separate float vector, both reached by
// bottom-left coordinates. Pixel reads and writes pass through one address calculation that flips
// the row, and sampling builds on those reads after mapping coordinates to valid texels.
// Allocation and conversion failures raise errors, while an empty surface can still be cleared,
// sampled, cloned and moved.
SDL_Surface* NewSurface(int32_t width, int32_t height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        throw InvalidOperationError(std::string("RenderSurface: cannot allocate pixels: ") + SDL_GetError());
    }
    // SDL gives surfaces with an alpha channel blending by default; with it off, a blit from this
    // surface copies alpha instead of mixing colours.
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    return surface;
}

// Texel index along one axis under a wrap mode.
int32_t WrapIndex(int32_t index, int32_t size, TextureWrapMode wrap) noexcept {
    if (wrap == TextureWrapMode::Clamp) {
        return index < 0 ? 0 : (index >= size ? size - 1 : index);
    }
    // The remainder takes the sign of the index in C++, so negatives need shifting: with size 4,
    // index -1 gives -1 and becomes 3, while 5 gives 1.
    const int32_t r = index % size;
    return r < 0 ? r + size : r;
}

Color ToColor(Color32 c) noexcept {
    return Color(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                 static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f);
}

}  // namespace

RenderSurface::RenderSurface(int32_t width, int32_t height, bool withDepth) : width_(width), height_(height) {
    // Checked before allocating, which also bounds the products used later for the depth size and
    // pixel offsets.
    if (!IsValidSize(width, height)) {
        throw ArgumentError("RenderSurface: size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is not positive or too large");
    }
    surface_ = NewSurface(width, height);
    Clear(Color32(0, 0, 0, 0));
    if (withDepth) {
        depth_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 1.0f);
    }
}

RenderSurface::RenderSurface(SDL_Surface* surface) {
    if (surface == nullptr) {
        throw ArgumentNullError("RenderSurface: no surface");
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a separate surface, so the input is freed here, before the result is
    // checked: the caller has lost it even when the conversion fails.
    SDL_FreeSurface(surface);
    if (converted == nullptr) {
        throw InvalidOperationError(std::string("RenderSurface: cannot convert pixels: ") + SDL_GetError());
    }
    SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_NONE);
    surface_ = converted;
    width_ = converted->w;
    height_ = converted->h;
}

RenderSurface::~RenderSurface() {
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
    }
}

// The source ends as an empty 0 x 0 surface, so its destructor frees nothing and the pixels keep a
// single owner.
RenderSurface::RenderSurface(RenderSurface&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      depth_(std::move(other.depth_)) {}

RenderSurface& RenderSurface::operator=(RenderSurface&& other) noexcept {
    // Without this check, self-assignment would free the very pixels it is about to keep.
    if (this != &other) {
        if (surface_ != nullptr) {
            SDL_FreeSurface(surface_);
        }
        surface_ = std::exchange(other.surface_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        depth_ = std::move(other.depth_);
    }
    return *this;
}

uint8_t* RenderSurface::PixelAt(int32_t x, int32_t y) const noexcept {
    auto* base = static_cast<uint8_t*>(surface_->pixels);
    // Row 0 is the lowest, hence the flip: with height 4, y = 0 addresses memory row 3. Rows are
    // stepped by pitch rather than width * 4, because SDL may pad them.
    return base + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(surface_->pitch) +
           static_cast<size_t>(x) * 4u;
}

Color32 RenderSurface::GetPixel(int32_t x, int32_t y) const noexcept {
    const uint8_t* p = PixelAt(x, y);
    // RGBA32 names the byte order in memory, so reading single bytes works the same on
    // little-endian and big-endian machines.
    return Color32(p[0], p[1], p[2], p[3]);
}

void RenderSurface::SetPixel(int32_t x, int32_t y, Color32 value) noexcept {
    uint8_t* p = PixelAt(x, y);
    p[0] = value.r;
    p[1] = value.g;
    p[2] = value.b;
    p[3] = value.a;
}

float RenderSurface::GetDepth(int32_t x, int32_t y) const noexcept {
    if (depth_.empty()) {
        return 1.0f;
    }
    // Depth rows run bottom first with no padding, unlike the pixel rows: with width 4, (2, 1) is
    // element 6.
    return depth_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void RenderSurface::SetDepth(int32_t x, int32_t y, float value) noexcept {
    // Without a depth buffer the write is dropped, which matches the constant 1 that reads return.
    if (!depth_.empty()) {
        depth_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = value;
    }
}

void RenderSurface::Clear(Color32 value) noexcept {
    if (surface_ == nullptr) {
        return;
    }
    // Rows are walked in memory order without the flip, since every pixel gets the same value.
    for (int32_t y = 0; y < height_; ++y) {
        auto* row = static_cast<uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
        for (int32_t x = 0; x < width_; ++x) {
            row[x * 4] = value.r;
            row[x * 4 + 1] = value.g;
            row[x * 4 + 2] = value.b;
            row[x * 4 + 3] = value.a;
        }
    }
}

void RenderSurface::ClearDepth() noexcept {
    std::fill(depth_.begin(), depth_.end(), 1.0f);
}

Color RenderSurface::Sample(Vector2 uv, FilterMode filter, TextureWrapMode wrap) const noexcept {
    // NaN and infinity are stopped here because they have no integer texel index.
    if (surface_ == nullptr || !std::isfinite(uv.x) || !std::isfinite(uv.y)) {
        return Color::clear;
    }
    const float fx = uv.x * static_cast<float>(width_);
    const float fy = uv.y * static_cast<float>(height_);
    if (filter == FilterMode::Point) {
        // On a width of 4, u = 1 gives index 4, which Clamp turns into 3 and Repeat into 0.
        const int32_t x = WrapIndex(Mathf::FloorToInt(fx), width_, wrap);
        const int32_t y = WrapIndex(Mathf::FloorToInt(fy), height_, wrap);
        return ToColor(GetPixel(x, y));
    }
    // Texel centres lie at half positions, so the shift makes whole numbers mean centres. With
    // width 4, u = 0.5 gives 1.5: texels 1 and 2 mixed equally. At u = 0 it gives -0.5, so the
    // pair is -1 and 0: Clamp reads texel 0 twice, Repeat mixes 3 and 0. Every filter other than
    // Point takes this path.
    const float sx = fx - 0.5f;
    const float sy = fy - 0.5f;
    const float x0f = Mathf::Floor(sx);
    const float y0f = Mathf::Floor(sy);
    const float tx = sx - x0f;
    const float ty = sy - y0f;
    const int32_t x0 = Mathf::FloorToInt(x0f);
    const int32_t y0 = Mathf::FloorToInt(y0f);
    const int32_t xa = WrapIndex(x0, width_, wrap);
    const int32_t xb = WrapIndex(x0 + 1, width_, wrap);
    const int32_t ya = WrapIndex(y0, height_, wrap);
    const int32_t yb = WrapIndex(y0 + 1, height_, wrap);
    const Color bottom = Color::LerpUnclamped(ToColor(GetPixel(xa, ya)), ToColor(GetPixel(xb, ya)), tx);
    const Color top = Color::LerpUnclamped(ToColor(GetPixel(xa, yb)), ToColor(GetPixel(xb, yb)), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

RenderSurface RenderSurface::Clone() const {
    RenderSurface copy;
    if (surface_ == nullptr) {
        return copy;
    }
    copy.surface_ = NewSurface(width_, height_);
    copy.width_ = width_;
    copy.height_ = height_;
    // Copied row by row because each surface has its own pitch; only the width * 4 bytes of real
    // pixels are taken.
    for (int32_t y = 0; y < height_; ++y) {
        std::memcpy(
            static_cast<uint8_t*>(copy.surface_->pixels) + static_cast<size_t>(y) * copy.surface_->pitch,
            static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch,
            static_cast<size_t>(width_) * 4u);
    }
    copy.depth_ = depth_;
    return copy;
}

}  // namespace engine
