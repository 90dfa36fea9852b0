// QualitySettings: quality switches game code sets (the software renderer draws no lights).
#pragma once

#include <cstdint>

namespace engine {

class QualitySettings {
public:
    /// Pixel lights (4 by default; kept, nothing reads it).
    static int32_t get_pixelLightCount() noexcept;
    static void set_pixelLightCount(int32_t value) noexcept;
};

}  // namespace engine
