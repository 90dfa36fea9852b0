// GL: the renderer's global culling switch.
#pragma once

namespace engine {

class GL {
public:
    /// Swaps which faces culling drops (mirrored views); main thread only; off after the statics reset.
    static bool get_invertCulling() noexcept;
    static void set_invertCulling(bool value) noexcept;
};

}  // namespace engine
