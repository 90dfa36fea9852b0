// RenderStats: live counters of the renderer's run-time resources, so leaks show in tests.
#pragma once

#include <cstdint>

namespace engine {

class Object;

/// The resource kinds counted.
enum class RenderResource : int32_t { Texture2D = 0, RenderTexture = 1, Material = 2, Sprite = 3, Mesh = 4 };

/// Counts objects of each kind whose handles are alive: a destroyed one stops counting at once, before
/// its memory goes at the frame's end. Main thread only.
class RenderStats {
public:
    /// Objects of `kind` alive now.
    static int32_t GetLiveCount(RenderResource kind);

    /// Called by the resource's constructor and destructor.
    static void Track(RenderResource kind, const Object* object);
    static void Untrack(RenderResource kind, const Object* object) noexcept;
};

}  // namespace engine
