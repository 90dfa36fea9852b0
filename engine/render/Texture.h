// Texture: the base of every image the renderer samples: size, filter and wrap modes, pixels.
#pragma once

#include <cstdint>

#include "engine/object/Object.h"
#include "engine/render/RenderSurface.h"

namespace engine {

/// An image in memory. Main thread only.
class Texture : public Object {
    ENGINE_TYPE(Texture, Object, "Engine.Texture")

public:
    /// Width and height in pixels.
    virtual int32_t get_width() const { return surface_.get_width(); }
    virtual int32_t get_height() const { return surface_.get_height(); }
    FilterMode get_filterMode() const noexcept { return filterMode_; }
    void set_filterMode(FilterMode value) noexcept { filterMode_ = value; }
    TextureWrapMode get_wrapMode() const noexcept { return wrapMode_; }
    void set_wrapMode(TextureWrapMode value) noexcept { wrapMode_ = value; }

    /// The pixels (a render texture that was released is created again first).
    virtual RenderSurface& GetSurface() { return surface_; }
    /// The colour at `uv` by this texture's filter and wrap modes.
    Color Sample(Vector2 uv) { return GetSurface().Sample(uv, filterMode_, wrapMode_); }

protected:
    Texture() = default;

    RenderSurface surface_;
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
};

}  // namespace engine
