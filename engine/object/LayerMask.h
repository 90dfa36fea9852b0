// LayerMask: a set of layers as bits, and the name lookups over the project's layers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// Layer bits (bit n = layer n); converts to and from its integer.
struct LayerMask {
    int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int32_t bits) : value(bits) {}
    constexpr operator int32_t() const noexcept { return value; }

    /// The layer named `layerName`, or -1 when no layer has that name.
    static int32_t NameToLayer(std::string_view layerName) noexcept;
    /// The name of `layer`, "" when unnamed or outside 0..31.
    static std::string LayerToName(int32_t layer);
    /// The bits of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> layerNames) noexcept;
    template <typename... Names>
    static int32_t GetMask(const Names&... layerNames) noexcept {
        return GetMask({std::string_view(layerNames)...});
    }
    /// The bit of a layer: `1u << (layer & 31)`.
    static constexpr int32_t LayerBit(int32_t layer) noexcept {
        return static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u));
    }
};

}  // namespace engine
