// The allocation probe: this test binary's operator new and delete, through malloc and free.
#include "tests/platform/session/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace session::test {
namespace {

// Both are atomic because operator new can be called from several threads at once.
std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void* Allocate(size_t size) {
    if (watching.load(std::memory_order_relaxed)) {
        size_t seen = largest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once this size is stored or another
        // thread has stored one at least as large. With 100 and 200 racing, 200 remains.
        while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
    // malloc(0) may return null, which would look like a failure; operator new must return a
    // non-null pointer even for size 0.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

void AllocationProbe::Start() {
    // Reset before watching begins, so that an allocation made right after the switch is not wiped
    // out.
    largest.store(0);
    watching.store(true);
}

size_t AllocationProbe::Stop() {
    watching.store(false);
    return largest.load();
}

}  // namespace session::test

void* operator new(size_t size) {
    return session::test::Allocate(size);
}

void* operator new[](size_t size) {
    return session::test::Allocate(size);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, size_t) noexcept {
    std::free(block);
}
