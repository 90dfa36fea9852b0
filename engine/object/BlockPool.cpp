// Per-thread lists of free blocks by size, filled from slabs that live as long as the program.
#include "engine/object/BlockPool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGrain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr size_t kSizes = BlockPool::kLargest / kGrain;
constexpr size_t kSlabBytes = BlockPool::kSlabBytes;
// Slabs are cut from regions the size of a huge page, so a world of many objects costs few TLB entries.
constexpr size_t kRegionBytes = size_t{2} * 1024 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// New blocks of `BlockPool::kSharedFrom` bytes and more (engine objects) are cut in turn from one slab,
// whatever their size, so an object's parts made one after another (game object, transform, components)
// lie side by side; smaller ones (coroutine frames, routines' shared state, list buffers) keep dense slabs
// of their own size.
constexpr size_t kSharedLane = kSizes;

/// One thread's lists: free blocks of each size, and the unused end of its current slab for each size
/// below `kSharedFrom` and of the slab the larger ones share (the last lane).
struct ThreadLists {
    FreeBlock* free[kSizes];
    char* next[kSizes + 1];
    char* end[kSizes + 1];
};

// Trivial, so it costs no guard or destructor per thread; a thread that ends leaves its blocks behind.
thread_local ThreadLists lists;

/// The slabs: cut from regions that stay listed, so their blocks stay reachable (leak checkers); no
/// region is ever freed. Slabs handed back whole wait in `spare`.
struct Slabs {
    std::mutex mutex;
    std::vector<void*> regions;
    std::vector<void*> spare;
    char* next = nullptr;
    char* end = nullptr;
};

Slabs& TheSlabs() {
    static auto* slabs = new Slabs();
    return *slabs;
}

void* NewSlab() {
    Slabs& slabs = TheSlabs();
    const std::lock_guard<std::mutex> lock(slabs.mutex);
    if (!slabs.spare.empty()) {
        void* slab = slabs.spare.back();
        slabs.spare.pop_back();
        return slab;
    }
    if (slabs.next == slabs.end) {
        // Every slab of every region fits in `spare`, so giving one back never allocates.
        slabs.regions.reserve(slabs.regions.size() + 1);
        slabs.spare.reserve((slabs.regions.size() + 1) * (kRegionBytes / kSlabBytes));
        void* region = std::aligned_alloc(kRegionBytes, kRegionBytes);
        if (region == nullptr) {
            throw std::bad_alloc();
        }
        // Only a hint: without huge pages the region works the same.
        (void)madvise(region, kRegionBytes, MADV_HUGEPAGE);
        slabs.regions.push_back(region);
        slabs.next = static_cast<char*>(region);
        slabs.end = slabs.next + kRegionBytes;
    }
    void* slab = slabs.next;
    slabs.next += kSlabBytes;
    return slab;
}

size_t SizeOf(size_t bytes) noexcept {
    return bytes == 0 ? 0 : (bytes - 1) / kGrain;
}

}  // namespace

void* BlockPool::Allocate(size_t bytes) {
    if (!kPooled || bytes > kLargest) {
        return ::operator new(bytes);
    }
    const size_t size = SizeOf(bytes);
    if (FreeBlock* block = lists.free[size]) {
        // The list runs through blocks freed a while ago: the next one is asked for before it is needed.
        lists.free[size] = block->next;
        __builtin_prefetch(block->next);
        return block;
    }
    const size_t stride = (size + 1) * kGrain;
    const size_t lane = stride >= kSharedFrom ? kSharedLane : size;
    if (static_cast<size_t>(lists.end[lane] - lists.next[lane]) < stride) {
        // What is left of a shared slab (less than the largest block) stays unused.
        char* slab = static_cast<char*>(NewSlab());
        lists.next[lane] = slab;
        lists.end[lane] = lane == kSharedLane ? slab + kSlabBytes : slab + kSlabBytes / stride * stride;
    }
    void* block = lists.next[lane];
    lists.next[lane] += stride;
    return block;
}

void BlockPool::Free(void* block, size_t bytes) noexcept {
    if (block == nullptr) {
        return;
    }
    if (!kPooled || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    const size_t size = SizeOf(bytes);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = lists.free[size];
    lists.free[size] = freed;
}

bool BlockPool::IsPooled() noexcept {
    return kPooled;
}

void* BlockPool::AllocateSlab() {
    if (!kPooled) {
        return ::operator new (kSlabBytes, std::align_val_t{64});
    }
    return NewSlab();
}

void BlockPool::FreeSlab(void* slab) noexcept {
    if (slab == nullptr) {
        return;
    }
    if (!kPooled) {
        ::operator delete (slab, std::align_val_t{64});
        return;
    }
    Slabs& slabs = TheSlabs();
    const std::lock_guard<std::mutex> lock(slabs.mutex);
    slabs.spare.push_back(slab);
}

}  // namespace engine
