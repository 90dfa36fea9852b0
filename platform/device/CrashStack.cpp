// CrashStack: process_vm_readv reads (a pipe write where the system refuses them) and the frame walk.
#include "platform/device/CrashStack.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace device {
namespace {

// A frame may be far above the one below it (large locals), but not beyond this.
constexpr uintptr_t kMaxFrameStep = uintptr_t{64} << 20;

std::atomic<int> probeRead{-1};
std::atomic<int> probeWrite{-1};

// A write from `address` into a pipe fails with EFAULT instead of faulting when the memory is not there.
bool ReadThroughPipe(uintptr_t address, void* out, size_t size) {
    const int writeEnd = probeWrite.load();
    const int readEnd = probeRead.load();
    if (writeEnd < 0 || readEnd < 0) {
        return false;
    }
    if (::write(writeEnd, reinterpret_cast<const void*>(address), size) != static_cast<ssize_t>(size)) {
        return false;
    }
    return ::read(readEnd, out, size) == static_cast<ssize_t>(size);
}

}  // namespace

void CrashStack::Prepare() {
    int ends[2];
    if (probeWrite.load() < 0 && ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        probeRead.store(ends[0]);
        probeWrite.store(ends[1]);
    }
}

bool CrashStack::CheckedRead(uintptr_t address, void* out, size_t size) {
    if (address == 0) {
        return false;
    }
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    const ssize_t read = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (read == static_cast<ssize_t>(size)) {
        return true;
    }
    // A system that refuses the call (seccomp, no such call) still has the pipe.
    return read < 0 && (errno == ENOSYS || errno == EPERM) && ReadThroughPipe(address, out, size);
}

size_t CrashStack::FromSignalContext(const void* threadContext, uintptr_t* frames, size_t capacity) {
    if (threadContext == nullptr || capacity == 0) {
        return 0;
    }
    const auto* context = static_cast<const ucontext_t*>(threadContext);
#if defined(__x86_64__)
    const auto pc = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    uintptr_t fp = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RBP]);
    const uintptr_t lr = 0;
#elif defined(__aarch64__)
    const auto pc = static_cast<uintptr_t>(context->uc_mcontext.pc);
    uintptr_t fp = static_cast<uintptr_t>(context->uc_mcontext.regs[29]);
    const auto lr = static_cast<uintptr_t>(context->uc_mcontext.regs[30]);
#else
#error "frame walks are written for x86-64 and AArch64"
#endif
    uintptr_t record[2];  // the previous frame pointer, then the return address
    if (fp == 0 || !CheckedRead(fp, record, sizeof record)) {
        return 0;
    }
    size_t count = 0;
    frames[count++] = pc;
    if (lr != 0 && count < capacity) {
        frames[count++] = lr;
    }
    while (count < capacity) {
        const uintptr_t previous = record[0];
        const uintptr_t returnAddress = record[1];
        if (returnAddress == 0) {
            break;
        }
        // The outermost record (no readable frame above it) belongs to the thread's start: not listed.
        if (previous == 0 || previous <= fp || previous - fp > kMaxFrameStep ||
            !CheckedRead(previous, record, sizeof record)) {
            break;
        }
        frames[count++] = returnAddress;
        fp = previous;
    }
    return count;
}

}  // namespace device
