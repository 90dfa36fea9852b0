// Containers made with room for their first children in the node's own heap block: one allocation
// instead of two for a container whose size the reader knows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace game {

/// Where a container's room lies, as `JsonRoom::Make` found it; the container's constructor takes it.
struct JsonRoomPlace {
    void* start = nullptr;
    uint32_t count = 0;
    size_t bytes = 0;
};

/// Allocator of a container's child vector: its first allocation that fits is the room; later ones, and
/// any of a vector without room, come from the heap.
template <typename T>
class JsonRoomAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    using is_always_equal = std::false_type;

    JsonRoomAllocator() noexcept = default;
    explicit JsonRoomAllocator(const JsonRoomPlace& place) noexcept
        : room_(static_cast<T*>(place.start)), capacity_(place.count) {}
    /// Other element types never use the room.
    template <typename U>
    explicit JsonRoomAllocator(const JsonRoomAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (room_ != nullptr && !taken_ && n <= capacity_) {
            taken_ = true;
            return room_;
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (p == room_) {
            taken_ = false;
            return;
        }
        std::allocator<T>().deallocate(p, n);
    }
    /// A copied vector gets its own heap storage.
    JsonRoomAllocator select_on_container_copy_construction() const noexcept { return {}; }

    friend bool operator==(const JsonRoomAllocator& a, const JsonRoomAllocator& b) noexcept {
        return a.room_ == b.room_;
    }

private:
    T* room_ = nullptr;
    uint32_t capacity_ = 0;
    bool taken_ = false;
};

/// Allocator for `std::allocate_shared` that asks for `place.bytes` more than the node's block and
/// reports where they start in `place`. The control block keeps a copy, which only frees (the place is
/// gone by then).
template <typename T>
class JsonBlockAllocator {
public:
    using value_type = T;

    explicit JsonBlockAllocator(JsonRoomPlace* place) noexcept : place_(place) {}
    template <typename U>
    JsonBlockAllocator(const JsonBlockAllocator<U>& other) noexcept : place_(other.place_) {}

    T* allocate(size_t n) {
        constexpr size_t kAlign = alignof(std::max_align_t);
        const size_t head = (n * sizeof(T) + kAlign - 1) / kAlign * kAlign;
        const size_t bytes = head + place_->bytes;
        auto* block = static_cast<unsigned char*>(::operator new(bytes));
        // The block is written through at once, and recycled heap memory is rarely cached: its lines are
        // asked for together rather than one store miss after another.
        const size_t prefetched = std::min(bytes, kPrefetchedBytes);
        for (size_t line = 0; line < prefetched; line += 64) {
            __builtin_prefetch(block + line, 1);
        }
        place_->start = block + head;
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* p, size_t) noexcept { ::operator delete(static_cast<void*>(p)); }

    friend bool operator==(const JsonBlockAllocator&, const JsonBlockAllocator&) noexcept { return true; }

private:
    template <typename U>
    friend class JsonBlockAllocator;

    static constexpr size_t kPrefetchedBytes = 1024;

    JsonRoomPlace* place_;
};

/// A new `Node` (constructed from a `JsonRoomPlace`) whose block holds room for `count` elements of
/// `Element` (`count` fits 32 bits).
template <typename Node, typename Element>
std::shared_ptr<Node> MakeWithRoom(uint32_t count) {
    static_assert(alignof(Element) <= alignof(std::max_align_t));
    JsonRoomPlace place;
    place.count = count;
    place.bytes = size_t{count} * sizeof(Element);
    return std::allocate_shared<Node>(JsonBlockAllocator<Node>(&place), place);
}

}  // namespace game
