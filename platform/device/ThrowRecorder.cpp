// ThrowRecorder: the executable's __cxa_throw, which records the stack and forwards to the next one.
#include "platform/device/ThrowRecorder.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>

namespace device {
namespace {

// Per thread, so a terminate handler reports its own thread's throw, not another thread's later one.
thread_local void* recorded[ThrowRecorder::MaxFrames];
thread_local size_t recordedCount = 0;

using ThrowEntry = void (*)(void*, void*, void (*)(void*));

ThrowEntry NextThrowEntry() {
    static std::atomic<ThrowEntry> next{nullptr};
    ThrowEntry entry = next.load();
    if (entry == nullptr) {
        entry = reinterpret_cast<ThrowEntry>(::dlsym(RTLD_NEXT, "__cxa_throw"));
        next.store(entry);
    }
    return entry;
}

}  // namespace

size_t ThrowRecorder::LastThrow(uintptr_t* frames, size_t capacity) {
    const size_t count = std::min(recordedCount, capacity);
    for (size_t i = 0; i < count; ++i) {
        frames[i] = reinterpret_cast<uintptr_t>(recorded[i]);
    }
    return count;
}

}  // namespace device

extern "C" __attribute__((noreturn)) void __cxa_throw(void* thrown, void* type, void (*destructor)(void*)) {
    const int count = ::backtrace(device::recorded, static_cast<int>(device::ThrowRecorder::MaxFrames));
    device::recordedCount = count > 0 ? static_cast<size_t>(count) : 0;
    device::NextThrowEntry()(thrown, type, destructor);
    __builtin_unreachable();
}
