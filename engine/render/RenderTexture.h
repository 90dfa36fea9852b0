// RenderTexture: a texture cameras and blits draw into, with an optional depth buffer; pooled temporaries.
#pragma once

#include <cstdint>

#include "engine/render/Texture.h"

namespace engine {

/// Colour formats of render textures; every one is stored as 32-bit RGBA.
enum class RenderTextureFormat : int32_t { ARGB32 = 0, Default = 7 };

/// Pixels are made on first use (or `Create`) and dropped by `Release`. Counted by `RenderStats`
/// (`RenderResource::RenderTexture`), temporaries included.
class RenderTexture final : public Texture {
    ENGINE_TYPE(RenderTexture, Texture, "Engine.RenderTexture")

public:
    /// Frames a released temporary stays pooled before it is destroyed.
    static constexpr int32_t kTemporaryLifetimeFrames = 15;

    /// A 256 x 256 texture without depth (the type registry's default).
    RenderTexture();
    /// `width` x `height` with a depth buffer of `depth` bits (0, 16, 24 or 32); a
    /// size `RenderSurface::IsValidSize` refuses or another depth raises `ArgumentError`.
    RenderTexture(int32_t width, int32_t height, int32_t depth,
                  RenderTextureFormat format = RenderTextureFormat::Default);
    ~RenderTexture() override;

    int32_t get_width() const override { return width_; }
    int32_t get_height() const override { return height_; }
    int32_t get_depth() const noexcept { return depth_; }
    RenderTextureFormat get_format() const noexcept { return format_; }
    bool get_isPowerOfTwo() const noexcept { return isPowerOfTwo_; }
    void set_isPowerOfTwo(bool value) noexcept { isPowerOfTwo_ = value; }
    bool get_useMipMap() const noexcept { return useMipMap_; }
    void set_useMipMap(bool value) noexcept { useMipMap_ = value; }
    bool get_autoGenerateMips() const noexcept { return autoGenerateMips_; }
    void set_autoGenerateMips(bool value) noexcept { autoGenerateMips_ = value; }

    /// Makes the pixels (transparent black, depth far) unless they exist; true.
    bool Create();
    /// Drops the pixels; the next use makes them again.
    void Release();
    bool IsCreated() const noexcept { return !surface_.get_isEmpty(); }
    /// Contents stay (nothing to discard in memory).
    void DiscardContents() {}
    /// Nothing to do here.
    void MarkRestoreExpected() {}

    RenderSurface& GetSurface() override;

    /// The target `ReadPixels` reads and `Graphics.Blit` leaves set; null: the back buffer.
    static Ref<RenderTexture> get_active();
    static void set_active(Ref<RenderTexture> value);

    /// A pooled texture of exactly this size, depth and format: a released one when the pool has one,
    /// else a new one. Its contents are whatever it held.
    static Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depth = 0,
                                           RenderTextureFormat format = RenderTextureFormat::Default);
    /// Gives a temporary back to the pool; null, dead, foreign or already released textures are
    /// ignored.
    static void ReleaseTemporary(Ref<RenderTexture> texture);
    /// Temporaries in the pool and not handed out.
    static int32_t get_pooledCount();
    /// Frame end: destroys pooled temporaries unused for `kTemporaryLifetimeFrames` frames.
    static void EndFrame(int64_t frame);

    /// Drops the pool and the active texture (between tests).
    static void ResetStatics();

private:
    int32_t width_ = 256;
    int32_t height_ = 256;
    int32_t depth_ = 0;
    RenderTextureFormat format_ = RenderTextureFormat::Default;
    bool isPowerOfTwo_ = false;
    bool useMipMap_ = false;
    bool autoGenerateMips_ = true;
};

}  // namespace engine
