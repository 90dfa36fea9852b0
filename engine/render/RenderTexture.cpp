// Render textures, the active target and the pool of temporaries.
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/render/RenderStats.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

// Manages render textures whose pixels appear on first use, together with the active target and a
// pool of temporaries. A request takes a matching idle pool entry or creates one, a release marks
// it idle and stamps the frame, and the frame-end pass destroys entries idle for too long. The
// pool and the active reference share one statics record, which registers its own reset on first
// access.
struct PooledTexture {
    Ref<RenderTexture> texture;
    bool inUse = false;
    int64_t releasedFrame = 0;
};

struct RenderTextureStatics {
    Ref<RenderTexture> active;
    std::vector<PooledTexture> pool;  // in creation order
};

RenderTextureStatics& Statics() {
    static RenderTextureStatics statics;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.textures", [] { RenderTexture::ResetStatics(); });
        return true;
    }();
    (void)registered;
    return statics;
}

void CheckSize(int32_t width, int32_t height, int32_t depth) {
    if (!RenderSurface::IsValidSize(width, height)) {
        throw ArgumentError("RenderTexture: size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is not positive or too large");
    }
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32) {
        throw ArgumentError("RenderTexture: depth " + std::to_string(depth) + " is not 0, 16, 24 or 32");
    }
}

}  // namespace

RenderTexture::RenderTexture() {
    RenderStats::Track(RenderResource::RenderTexture, this);
}

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
    : width_(width), height_(height), depth_(depth), format_(format) {
    // Comes before tracking: if it throws, the destructor does not run, and a tracked address
    // would never be removed.
    CheckSize(width, height, depth);
    RenderStats::Track(RenderResource::RenderTexture, this);
}

RenderTexture::~RenderTexture() {
    RenderStats::Untrack(RenderResource::RenderTexture, this);
}

bool RenderTexture::Create() {
    if (surface_.get_isEmpty()) {
        // Any non-zero depth gives the same float buffer; 16, 24 and 32 differ only in the
        // reported value and in pool matching.
        surface_ = RenderSurface(width_, height_, depth_ > 0);
    }
    return true;
}

void RenderTexture::Release() {
    surface_ = RenderSurface();
}

RenderSurface& RenderTexture::GetSurface() {
    // Makes the pixels if needed, so drawing into a texture after Release works and starts from
    // transparent black.
    Create();
    return surface_;
}

Ref<RenderTexture> RenderTexture::get_active() {
    return Statics().active;
}

void RenderTexture::set_active(Ref<RenderTexture> value) {
    Statics().active = value;
}

Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depth,
                                               RenderTextureFormat format) {
    CheckSize(width, height, depth);
    RenderTextureStatics& statics = Statics();
    // Destroyed textures leave the pool first, because the loop below dereferences every entry.
    std::erase_if(statics.pool, [](const PooledTexture& entry) { return !entry.texture; });
    for (PooledTexture& entry : statics.pool) {
        RenderTexture& texture = *entry.texture;
        // Size, depth and format must all match exactly; a larger idle texture is not reused. The
        // earliest created match wins, and its pixels are not cleared.
        if (!entry.inUse && texture.width_ == width && texture.height_ == height && texture.depth_ == depth &&
            texture.format_ == format) {
            entry.inUse = true;
            return entry.texture;
        }
    }
    Ref<RenderTexture> made = NewObject<RenderTexture>(width, height, depth, format);
    made->set_name("TempBuffer " + std::to_string(made->GetInstanceID()) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
    // The frame stored here has no effect while the entry is in use; releasing overwrites it.
    statics.pool.push_back(PooledTexture{made, true, Time::get_frameCount()});
    return made;
}

void RenderTexture::ReleaseTemporary(Ref<RenderTexture> texture) {
    if (!texture) {
        return;
    }
    RenderTextureStatics& statics = Statics();
    for (PooledTexture& entry : statics.pool) {
        // Requiring an entry in use means a second release does not restart its lifetime.
        if (entry.inUse && entry.texture == texture) {
            entry.inUse = false;
            entry.releasedFrame = Time::get_frameCount();
            return;
        }
    }
}

int32_t RenderTexture::get_pooledCount() {
    int32_t count = 0;
    for (const PooledTexture& entry : Statics().pool) {
        if (entry.texture && !entry.inUse) {
            ++count;
        }
    }
    return count;
}

void RenderTexture::EndFrame(int64_t frame) {
    RenderTextureStatics& statics = Statics();
    std::vector<Ref<RenderTexture>> expired;
    std::erase_if(statics.pool, [&](const PooledTexture& entry) {
        if (!entry.texture) {
            return true;
        }
        // With a lifetime of 15, a texture released in frame 100 survives the pass for frame 114
        // and goes in the one for 115. Being handed out again takes it out of this test.
        if (!entry.inUse && frame - entry.releasedFrame >= kTemporaryLifetimeFrames) {
            expired.push_back(entry.texture);
            return true;
        }
        return false;
    });
    for (const Ref<RenderTexture>& texture : expired) {
        // A released temporary may still be the active target; clearing the reference returns to
        // the back buffer instead of keeping a destroyed texture.
        if (statics.active == texture) {
            statics.active = nullptr;
        }
        Object::DestroyImmediate(texture);
    }
}

void RenderTexture::ResetStatics() {
    RenderTextureStatics& statics = Statics();
    statics.active = nullptr;
    statics.pool.clear();
}

}  // namespace engine
