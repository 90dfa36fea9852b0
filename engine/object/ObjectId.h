// The handle value behind Ref<T>: a slot index and the generation the slot had when the object was made.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// Identifies one engine object for its whole life; index 0 is never used, so a zero id is "none".
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    /// True for the zero id.
    constexpr bool IsNone() const noexcept { return index == 0; }
    friend constexpr bool operator==(ObjectId a, ObjectId b) noexcept = default;
    /// Orders by index, then generation (for sorted tables keyed by object).
    friend constexpr bool operator<(ObjectId a, ObjectId b) noexcept {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
    size_t operator()(engine::ObjectId id) const noexcept {
        return std::hash<uint64_t>()((static_cast<uint64_t>(id.generation) << 32) | id.index);
    }
};
