// A mutex that reports misuse instead of deadlocking: relocking by its owner and foreign unlocks fail.
#pragma once

#include <pthread.h>

namespace engine {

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

    /// The system mutex, for condition waits.
    pthread_mutex_t* Native() { return &mutex; }

private:
    pthread_mutex_t mutex;
};

}  // namespace engine
