// Run-time textures: pixel access, copies from render targets, PNG decode and encode.
#include "engine/render/Texture2D.h"

#include <SDL_image.h>

#include <algorithm>
#include <string>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/PngCodec.h"
#include "engine/render/RenderStats.h"
#include "engine/render/RenderTexture.h"

namespace engine {

// Keeps an image in a surface that can be read and written by pixel, filled from a render target,
// or exchanged as PNG bytes. Pixel writes go straight into that surface, so there is no upload
// step to wait for. The surface stores alpha even for RGB24, so the constructor and the pixel
// writers force it to 255 for that format. Constructor and destructor form a pair that keeps the
// render statistics in step with the live textures.
Texture2D::Texture2D() : Texture2D(2, 2) {}

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmaps) : format_(format) {
    (void)mipmaps;
    surface_ = RenderSurface(width, height, false);
    // A new surface starts out transparent, which would break the rule that RGB24 pixels are
    // opaque.
    if (format_ == TextureFormat::RGB24) {
        surface_.Clear(Color32(0, 0, 0, 255));
    }
    RenderStats::Track(RenderResource::Texture2D, this);
}

Texture2D::~Texture2D() {
    RenderStats::Untrack(RenderResource::Texture2D, this);
}

Color Texture2D::GetPixel(int32_t x, int32_t y) const {
    const int32_t w = surface_.get_width();
    const int32_t h = surface_.get_height();
    // Clamp repeats the edge pixel; other modes tile. The remainder keeps the sign of v, so for
    // size 4 an index of -1 gives -1 and is moved up to 3, while 5 gives 1.
    const auto wrap = [&](int32_t v, int32_t size) {
        if (wrapMode_ == TextureWrapMode::Clamp) {
            return Mathf::Clamp(v, 0, size - 1);
        }
        const int32_t r = v % size;
        return r < 0 ? r + size : r;
    };
    return static_cast<Color>(surface_.GetPixel(wrap(x, w), wrap(y, h)));
}

void Texture2D::SetPixel(int32_t x, int32_t y, const Color& color) {
    if (x < 0 || y < 0 || x >= surface_.get_width() || y >= surface_.get_height()) {
        return;
    }
    Color32 value(color);
    if (format_ == TextureFormat::RGB24) {
        value.a = 255;
    }
    surface_.SetPixel(x, y, value);
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> pixels;
    // Widened before multiplying, so the product is not computed in 32 bits.
    pixels.reserve(static_cast<size_t>(surface_.get_width()) * static_cast<size_t>(surface_.get_height()));
    // Rows from the bottom, the order SetPixels32 expects, so the result can be passed back
    // unchanged.
    for (int32_t y = 0; y < surface_.get_height(); ++y) {
        for (int32_t x = 0; x < surface_.get_width(); ++x) {
            pixels.push_back(surface_.GetPixel(x, y));
        }
    }
    return pixels;
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
    const size_t w = static_cast<size_t>(surface_.get_width());
    const size_t h = static_cast<size_t>(surface_.get_height());
    // Checked before the first write, so a wrong count changes nothing. It also covers a zero
    // width: only an empty span passes, and the loop with its division by w never runs.
    if (colors.size() != w * h) {
        throw ArgumentError("Texture2D::SetPixels32: " + std::to_string(colors.size()) + " colours for " +
                            std::to_string(w) + " x " + std::to_string(h) + " pixels");
    }
    for (size_t i = 0; i < colors.size(); ++i) {
        Color32 value = colors[i];
        if (format_ == TextureFormat::RGB24) {
            value.a = 255;
        }
        // In a texture 4 pixels wide, index 6 lands at x 2, y 1.
        surface_.SetPixel(static_cast<int32_t>(i % w), static_cast<int32_t>(i / w), value);
    }
}

void Texture2D::ReadPixels(const Rect& source, int32_t destX, int32_t destY) {
    RenderSurface* from = nullptr;
    // An active render texture takes precedence over the back buffer.
    if (Ref<RenderTexture> active = RenderTexture::get_active()) {
        from = &active->GetSurface();
    } else {
        from = &BackBuffer::GetSurface();
    }
    // Clip in 64 bits: the rectangle and the offsets come from callers and may be anything.
    const int64_t sx0 = Mathf::FloorToInt(source.x);
    const int64_t sy0 = Mathf::FloorToInt(source.y);
    const int64_t w = Mathf::FloorToInt(source.width);
    const int64_t h = Mathf::FloorToInt(source.height);
    // Offsets into the rectangle that land inside both the source and this texture.
    const int64_t fromX = std::max({int64_t{0}, -sx0, -int64_t{destX}});
    // With source x -2 and width 10, destX 0, a source 100 wide and this texture 8 wide, dx runs
    // from 2 up to but not including min(10, 102, 8) = 8. Source columns 0 to 5 then go to columns
    // 2 to 7 here.
    const int64_t toX = std::min({w, from->get_width() - sx0, surface_.get_width() - int64_t{destX}});
    const int64_t fromY = std::max({int64_t{0}, -sy0, -int64_t{destY}});
    const int64_t toY = std::min({h, from->get_height() - sy0, surface_.get_height() - int64_t{destY}});
    // A rectangle with no overlap, or a negative size, ends at or before its start, so neither
    // loop copies anything.
    for (int64_t dy = fromY; dy < toY; ++dy) {
        for (int64_t dx = fromX; dx < toX; ++dx) {
            // After clipping, the coordinates lie inside both surfaces, so narrowing them to 32
            // bits loses nothing.
            Color32 value = from->GetPixel(static_cast<int32_t>(sx0 + dx), static_cast<int32_t>(sy0 + dy));
            if (format_ == TextureFormat::RGB24) {
                value.a = 255;
            }
            surface_.SetPixel(static_cast<int32_t>(destX + dx), static_cast<int32_t>(destY + dy), value);
        }
    }
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    (void)updateMipmaps;
    (void)makeNoLongerReadable;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    // Decoding goes into a separate surface, so a failure leaves the current pixels and size
    // untouched.
    RenderSurface decoded;
    if (!PngCodec::Decode(bytes, decoded)) {
        return false;
    }
    // Width and height are read from the surface, so they change together with the pixels.
    surface_ = std::move(decoded);
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    // The flag picks the PNG layout: RGB24 is written without alpha, other formats with it.
    return PngCodec::Encode(surface_, format_ == TextureFormat::RGB24);
}

}  // namespace engine
