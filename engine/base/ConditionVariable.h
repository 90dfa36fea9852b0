// A system condition variable used with `Mutex` or `ErrorCheckMutex`, and waits with wall-clock deadlines.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "engine/base/ErrorCheckMutex.h"
#include "engine/base/Mutex.h"

namespace engine {

/// Waits may wake without a notification, as system condition variables do: callers loop on their
/// condition.
class ConditionVariable {
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    /// Releases `mutex` (held by the caller), waits, and holds it again before returning.
    void Wait(Mutex& mutex);
    void Wait(ErrorCheckMutex& mutex);
    /// Wakes one waiter / every waiter.
    void NotifyOne();
    void NotifyAll();

    /// Waits at most `micros` microseconds of monotonic time; false when that time ran out (at once
    /// for a length of 0 or less).
    bool WaitForMicros(Mutex& mutex, int64_t micros) { return WaitNative(mutex.Native(), micros); }
    bool WaitForMicros(ErrorCheckMutex& mutex, int64_t micros);

private:
    bool WaitNative(pthread_mutex_t* mutex, int64_t micros);

    pthread_cond_t condition;
};

/// Waits on `condition` (with `mutex` held) until notified or until the wall clock (`Clock::UnixMicros`)
/// reaches `deadlineUnixMicros`; false when the deadline has passed, at once when it already has.
/// The time left is measured when the call starts, so a clock adjustment during the wait does not
/// stretch or cut it.
bool ConditionWaitUntil(ConditionVariable& condition, Mutex& mutex, int64_t deadlineUnixMicros);
bool ConditionWaitUntil(ConditionVariable& condition, ErrorCheckMutex& mutex, int64_t deadlineUnixMicros);

}  // namespace engine
