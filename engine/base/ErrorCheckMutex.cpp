// The error-checking mutex on the system's PTHREAD_MUTEX_ERRORCHECK kind.
#include "engine/base/ErrorCheckMutex.h"

namespace engine {

ErrorCheckMutex::ErrorCheckMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

ErrorCheckMutex::~ErrorCheckMutex() {
    pthread_mutex_destroy(&mutex);
}

// Only the owning thread ever stores its own id, so a thread reading its own id back knows it holds
// the mutex.
bool ErrorCheckMutex::Lock() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner.load(std::memory_order_relaxed) == self || pthread_mutex_lock(&mutex) != 0) {
        return false;
    }
    owner.store(self, std::memory_order_relaxed);
    return true;
}

bool ErrorCheckMutex::TryLock() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner.load(std::memory_order_relaxed) == self || pthread_mutex_trylock(&mutex) != 0) {
        return false;
    }
    owner.store(self, std::memory_order_relaxed);
    return true;
}

bool ErrorCheckMutex::Unlock() {
    if (owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        return false;
    }
    owner.store(std::thread::id(), std::memory_order_relaxed);
    return pthread_mutex_unlock(&mutex) == 0;
}

}  // namespace engine
