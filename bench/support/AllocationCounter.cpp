// The counting global allocation functions of the benchmark programs, and the live-heap reading.
#include "bench/support/AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Routes the global new and delete forms defined here through the C allocator, with one relaxed
// counter shared by all threads. Plain and aligned requests each go through a helper that counts
// first, then returns a block or throws. The live-heap reading comes from the allocator's own
// statistics, so it also covers direct `malloc` calls, which the counter misses.
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // `malloc(0)` may return null, which would pass for exhaustion here; one byte gives a real
    // block.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, as `aligned_alloc` expects: 100 bytes at 64 become
    // 163 / 64 * 64 = 128. Size 0 stays 0, so the call below asks for one full alignment unit.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The exception must end here: leaving a `noexcept` function would terminate the program.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
// `free` also releases `aligned_alloc` blocks, so the alignment is not needed.
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

namespace benchkit {

uint64_t AllocationCounter::get_allocations() noexcept {
    return allocations.load(std::memory_order_relaxed);
}

uint64_t AllocationCounter::get_liveHeapBytes() noexcept {
    const struct mallinfo2 info = mallinfo2();
    // `uordblks` leaves out blocks mapped individually; `hblkhd` adds them.
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}

}  // namespace benchkit
