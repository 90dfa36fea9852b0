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

bool ErrorCheckMutex::Lock() {
    return pthread_mutex_lock(&mutex) == 0;
}

bool ErrorCheckMutex::TryLock() {
    return pthread_mutex_trylock(&mutex) == 0;
}

bool ErrorCheckMutex::Unlock() {
    return pthread_mutex_unlock(&mutex) == 0;
}

}  // namespace engine
