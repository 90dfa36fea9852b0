// BlockPool: small heap blocks kept in per-thread lists by size and reused last-freed first.
#pragma once

#include <cstddef>
#include <new>

namespace engine {

/// Where engine objects and coroutine frames live. New blocks come from large slabs in the order they
/// are made (those of `kSharedFrom` bytes and more from one slab whatever their size, smaller ones from
/// a slab of their own size) and go back to a list of their size, so things made one after another sit
/// side by side and a free touches nothing but the block. A block may be freed on another thread than
/// the one that made it (it joins that thread's list). Slabs are never returned. Builds with the address
/// sanitizer take every block from the global heap, so it still sees each use after a free.
class BlockPool {
public:
    /// Blocks above this many bytes come from the global heap.
    static constexpr size_t kLargest = 512;
    /// New blocks of this many bytes and more share slabs, whatever their size: the smallest engine
    /// objects (box and circle colliders) are this big, coroutine frames and list buffers smaller.
    static constexpr size_t kSharedFrom = 112;
    /// False in builds with the address sanitizer, where every block comes from the global heap.
    static bool IsPooled() noexcept;

    /// A block of at least `bytes`, aligned as `operator new` aligns; raises `std::bad_alloc`.
    static void* Allocate(size_t bytes);
    /// Returns a block `Allocate(bytes)` gave, with the same `bytes`.
    static void Free(void* block, size_t bytes) noexcept;

    /// Bytes in a slab.
    static constexpr size_t kSlabBytes = size_t{64} * 1024;
    /// A slab of `kSlabBytes`, aligned to 64 bytes, for a pool of the caller's own; raises
    /// `std::bad_alloc`.
    static void* AllocateSlab();
    /// Takes back a slab `AllocateSlab` gave (any thread), for the next caller.
    static void FreeSlab(void* slab) noexcept;
};

/// A standard allocator over the pool (for `std::allocate_shared` and containers).
template <typename T>
struct BlockAllocator {
    using value_type = T;

    BlockAllocator() noexcept = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(BlockPool::Allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { BlockPool::Free(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const BlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
