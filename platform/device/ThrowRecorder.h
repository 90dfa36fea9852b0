// The stack of the last C++ throw of each thread, recorded by the program's own throw entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

/// Linking this (any use of it) makes the executable define the C++ runtime's throw entry: every throw
/// records up to `MaxFrames` return addresses of its thread and then goes on to the runtime's own entry.
class ThrowRecorder {
public:
    static constexpr size_t MaxFrames = 128;

    /// Copies the calling thread's last recorded throw (the recording function's own frame first) into
    /// `frames`; their number, 0 when the thread has not thrown.
    static size_t LastThrow(uintptr_t* frames, size_t capacity);
};

}  // namespace device
