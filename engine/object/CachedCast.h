// CachedCast: dynamic_cast answered from a per-thread table keyed by the object's dynamic type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine {

/// `dynamic_cast<T*>(object)`. The runtime's cast compares type names along the class tree, which made
/// component lookups (mostly misses) the bulk of a walk over a scene. A cast's outcome (no T, or where
/// the T lies in the object) depends only on the object's dynamic type and where `object` points inside
/// it, so each such pair is cast once per thread and later casts read a small table.
template <typename T, typename From>
T* CachedCast(From* object) noexcept {
    if (object == nullptr) {
        return nullptr;
    }
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t sourceOffset = 0;
        std::ptrdiff_t targetOffset = 0;
        bool isT = false;
    };
    constexpr size_t kEntries = 32;
    static thread_local Entry table[kEntries];

    const std::type_info* type = &typeid(*object);
    const char* whole = static_cast<const char*>(dynamic_cast<const void*>(object));
    const std::ptrdiff_t sourceOffset = reinterpret_cast<const char*>(object) - whole;
    Entry& entry = table[(reinterpret_cast<uintptr_t>(type) / alignof(std::type_info)) % kEntries];
    if (entry.type != type || entry.sourceOffset != sourceOffset) {
        T* cast = dynamic_cast<T*>(object);
        entry.type = type;
        entry.sourceOffset = sourceOffset;
        entry.isT = cast != nullptr;
        entry.targetOffset = cast != nullptr ? reinterpret_cast<const char*>(cast) - whole : 0;
        return cast;
    }
    return entry.isT ? reinterpret_cast<T*>(const_cast<char*>(whole) + entry.targetOffset) : nullptr;
}

}  // namespace engine
