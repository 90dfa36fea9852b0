// LayerMask name lookups over the project's layers.
#include "engine/object/LayerMask.h"

#include "engine/object/ProjectSettings.h"

namespace engine {

// Forwards the name lookups to the project settings and joins the bits of named layers into a
// mask.
int32_t LayerMask::NameToLayer(std::string_view layerName) noexcept {
    return ProjectSettings::NameToLayer(layerName);
}

std::string LayerMask::LayerToName(int32_t layer) {
    return ProjectSettings::GetLayerName(layer);
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) noexcept {
    uint32_t bits = 0;
    for (std::string_view name : layerNames) {
        const int32_t layer = NameToLayer(name);
        // The -1 of an unknown name must not reach LayerBit, which would wrap it to bit 31.
        if (layer >= 0) {
            bits |= static_cast<uint32_t>(LayerBit(layer));
        }
    }
    return static_cast<int32_t>(bits);
}

}  // namespace engine
