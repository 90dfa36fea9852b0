// AllocationCounter: counts the program's heap allocations and reads its live heap bytes, for figures
// that measure memory instead of time.
#pragma once

#include <cstdint>

namespace benchkit {

class AllocationCounter {
public:
    /// Calls of the global `operator new` (every form) since the program started, on every thread.
    static uint64_t get_allocations() noexcept;
    /// Bytes the C allocator holds for the program now (small and mapped blocks), what `malloc`, `new`
    /// and the C libraries allocate alike.
    static uint64_t get_liveHeapBytes() noexcept;
};

}  // namespace benchkit
