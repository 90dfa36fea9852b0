// Condition waits on CLOCK_MONOTONIC; wall-clock deadlines are turned into a length first.
#include "engine/base/ConditionVariable.h"

#include <time.h>

#include <cerrno>

#include "engine/base/Clock.h"

namespace engine {

// Blocks and wakes threads on a pthread condition, keeping the owner recorded in an
// `ErrorCheckMutex` in step with the native lock. Timed waits end in `WaitNative`, which turns a
// length into an absolute monotonic deadline; `ConditionWaitUntil` first turns a wall-clock
// deadline into such a length. The caller holds the mutex on entry and holds it again on return.
ConditionVariable::ConditionVariable() {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // `pthread_cond_timedwait` reads its deadline on the condition's own clock, by default the
    // wall clock; this must match the clock read in `WaitNative`.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

ConditionVariable::~ConditionVariable() {
    pthread_cond_destroy(&condition);
}

void ConditionVariable::Wait(Mutex& mutex) {
    pthread_cond_wait(&condition, mutex.Native());
}

void ConditionVariable::Wait(ErrorCheckMutex& mutex) {
    // The native wait unlocks behind the wrapper's back, so the owner is cleared while the lock is
    // still held and restored once it is held again.
    const std::thread::id self = mutex.owner.exchange(std::thread::id(), std::memory_order_relaxed);
    pthread_cond_wait(&condition, mutex.Native());
    mutex.owner.store(self, std::memory_order_relaxed);
}

bool ConditionVariable::WaitForMicros(ErrorCheckMutex& mutex, int64_t micros) {
    if (micros <= 0) {
        return false;
    }
    const std::thread::id self = mutex.owner.exchange(std::thread::id(), std::memory_order_relaxed);
    const bool woken = WaitNative(mutex.Native(), micros);
    mutex.owner.store(self, std::memory_order_relaxed);
    return woken;
}

void ConditionVariable::NotifyOne() {
    pthread_cond_signal(&condition);
}

void ConditionVariable::NotifyAll() {
    pthread_cond_broadcast(&condition);
}

bool ConditionVariable::WaitNative(pthread_mutex_t* mutex, int64_t micros) {
    if (micros <= 0) {
        return false;
    }
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    // The sum can pass one second, which the next line carries: 1,500,000 micros from .7 s gives
    // 1,200,000,000, so 1 + 1 seconds and 200,000,000 ns.
    const int64_t nanos = deadline.tv_nsec + (micros % 1'000'000) * 1000;
    deadline.tv_sec += static_cast<time_t>(micros / 1'000'000 + nanos / 1'000'000'000);
    deadline.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
    return pthread_cond_timedwait(&condition, mutex, &deadline) != ETIMEDOUT;
}

bool ConditionWaitUntil(ConditionVariable& condition, Mutex& mutex, int64_t deadlineUnixMicros) {
    return condition.WaitForMicros(mutex, deadlineUnixMicros - Clock::UnixMicros());
}

bool ConditionWaitUntil(ConditionVariable& condition, ErrorCheckMutex& mutex, int64_t deadlineUnixMicros) {
    return condition.WaitForMicros(mutex, deadlineUnixMicros - Clock::UnixMicros());
}

}  // namespace engine
