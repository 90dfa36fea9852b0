// SortingLayer: the project's sorting layers, drawn in list order (lower indices behind).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The list comes from the project's `sortingLayers` unless a test sets one; an empty list stands for
/// the single layer "Default". Main thread only.
class SortingLayer {
public:
    static constexpr const char* kDefaultName = "Default";

    /// The layer names in drawing order.
    static std::vector<std::string> get_layers();
    /// Replaces the list (empty: back to the project's).
    static void set_layers(std::vector<std::string> value);
    /// The index of `name`; an unknown name counts as "Default" (its index, or 0 when not listed).
    static int32_t NameToIndex(std::string_view name);
    /// The name at `index`, or "" outside the list.
    static std::string IndexToName(int32_t index);
    /// Whether `name` is listed.
    static bool IsDeclared(std::string_view name);

    /// Drops a set list (between tests).
    static void Reset();
};

}  // namespace engine
