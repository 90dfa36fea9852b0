// Mutex over the system's pthread mutex of the requested kind.
#include "game/analytics/Mutex.h"

namespace game {

Mutex::Mutex(int32_t mutexKind) : kind(mutexKind) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, kind == 1 ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() {
    pthread_mutex_destroy(&mutex);
}

bool Mutex::Lock() {
    return pthread_mutex_lock(&mutex) == 0;
}

bool Mutex::Unlock() {
    return pthread_mutex_unlock(&mutex) == 0;
}

}  // namespace game
