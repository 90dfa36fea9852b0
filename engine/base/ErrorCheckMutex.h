// A mutex that reports misuse instead of deadlocking: relocking by its owner and foreign unlocks fail.
#pragma once

#include <pthread.h>

#include <atomic>
#include <thread>

namespace engine {

class ConditionVariable;

/// The owner is tracked here, so misuse is refused before it reaches the system mutex.
class ErrorCheckMutex {
public:
    ErrorCheckMutex();
    ~ErrorCheckMutex();
    ErrorCheckMutex(const ErrorCheckMutex&) = delete;
    ErrorCheckMutex& operator=(const ErrorCheckMutex&) = delete;

    /// Blocks until held; false at once when this thread already holds it.
    bool Lock();
    /// True when the mutex was free and is now held.
    bool TryLock();
    /// False when this thread does not hold the mutex.
    bool Unlock();

private:
    friend class ConditionVariable;  // a condition wait gives the mutex up and takes it back
    pthread_mutex_t* Native() { return &mutex; }

    pthread_mutex_t mutex;
    std::atomic<std::thread::id> owner{};
};

}  // namespace engine
