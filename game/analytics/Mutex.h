// The client's lock: an error-checking (or recursive) mutex and the holder that releases it once.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace game {

/// A system mutex. Kind 1 is recursive; any other kind is error-checking: relocking from the owning
/// thread fails instead of blocking, and unlocking a mutex the caller does not hold fails.
class Mutex {
public:
    explicit Mutex(int32_t mutexKind = 0);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    /// Blocks until locked; false when the lock would deadlock (owner relock of the error-checking kind).
    bool Lock();
    /// False when the caller does not hold the lock.
    bool Unlock();
    /// 1 recursive, anything else error-checking.
    int32_t Kind() const { return kind; }
    /// The system mutex, for condition waits.
    pthread_mutex_t* Native() { return &mutex; }

private:
    int32_t kind;
    pthread_mutex_t mutex;
};

/// Locks on construction and unlocks once, only when the lock was taken: on `Unlock` or at scope end.
class ScopedLock {
public:
    explicit ScopedLock(Mutex& target) : mutex(target), owns(target.Lock()) {}
    ~ScopedLock() { Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    /// Whether this holder took the lock (false after an owner relock of an error-checking mutex).
    bool Owns() const { return owns; }
    /// Releases the lock when this holder owns it; later calls do nothing.
    void Unlock() {
        if (owns) {
            owns = false;
            mutex.Unlock();
        }
    }

private:
    Mutex& mutex;
    bool owns;
};

}  // namespace game
