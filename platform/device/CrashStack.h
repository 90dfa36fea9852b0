// Stacks of a crashed thread: frame-pointer walks from a signal context with reads that cannot fault.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

/// Async-signal-safe: nothing here allocates or takes a lock.
class CrashStack {
public:
    /// Copies `size` bytes at `address` of this process into `out`; false, without faulting, when they
    /// cannot be read.
    static bool CheckedRead(uintptr_t address, void* out, size_t size);
    /// The interrupted thread's frames from a signal handler's context: its program counter, its link
    /// register where the processor has one (when not 0), then the return addresses of the frame-pointer
    /// chain, at most `capacity` in all. 0 when the frame pointer is 0 or its first frame record cannot
    /// be read. The walk stops at a zero return address, and before the return address of a record whose
    /// previous frame pointer is 0, unreadable or not above it (the outermost frame).
    static size_t FromSignalContext(const void* threadContext, uintptr_t* frames, size_t capacity);
    /// Prepares the checked reads (called once before any crash can happen).
    static void Prepare();
};

}  // namespace device
