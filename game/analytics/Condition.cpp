// Condition waits with wall-clock deadlines.
#include "game/analytics/Condition.h"

#include <sys/time.h>

namespace game {

void ConditionInit(Condition& condition) {
    pthread_cond_init(&condition.native, nullptr);
}

void ConditionDestroy(Condition& condition) {
    pthread_cond_destroy(&condition.native);
}

timespec ConditionDeadline(int64_t nowMicros, int64_t milliseconds) {
    int64_t seconds = nowMicros / 1000000 + milliseconds / 1000;
    int64_t micros = nowMicros % 1000000 + (milliseconds % 1000) * 1000;
    if (micros >= 1000000) {
        seconds += 1;
        micros -= 1000000;
    }
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(seconds);
    deadline.tv_nsec = static_cast<long>(micros * 1000);
    return deadline;
}

bool ConditionWait(Condition& condition, Mutex& mutex, int64_t milliseconds) {
    if (milliseconds == 0) {
        pthread_cond_wait(&condition.native, mutex.Native());
        return true;
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    const timespec deadline =
        ConditionDeadline(static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec, milliseconds);
    return pthread_cond_timedwait(&condition.native, mutex.Native(), &deadline) == 0;
}

int64_t NowMs() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

}  // namespace game
