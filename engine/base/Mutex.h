// A plain (non-recursive) system mutex.
#pragma once

#include <pthread.h>

namespace engine {

/// Relocking from the owning thread deadlocks, as with any plain mutex; use `ErrorCheckMutex` where
/// that must be detected. The lower-case forms let `std::unique_lock` and `std::lock_guard` hold it.
class Mutex {
public:
    Mutex() = default;
    ~Mutex() { pthread_mutex_destroy(&mutex); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    /// Blocks until this thread holds the mutex.
    void Lock() { pthread_mutex_lock(&mutex); }
    /// True when the mutex was free and is now held.
    bool TryLock() { return pthread_mutex_trylock(&mutex) == 0; }
    /// Releases the mutex (the caller must hold it).
    void Unlock() { pthread_mutex_unlock(&mutex); }

    void lock() { Lock(); }
    bool try_lock() { return TryLock(); }
    void unlock() { Unlock(); }

    /// The system mutex, for condition waits.
    pthread_mutex_t* Native() { return &mutex; }

private:
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};

}  // namespace engine
