// Condition waits with wall-clock deadlines over the engine's condition variable and clock.
#include "game/analytics/Condition.h"

#include "engine/base/Clock.h"

namespace game {

// Turns relative waits into absolute wall-clock deadlines. ConditionWait has its deadline computed
// here from the current time, then passes it on in microseconds.
timespec ConditionDeadline(int64_t nowMicros, int64_t milliseconds) {
    int64_t seconds = nowMicros / 1000000 + milliseconds / 1000;
    int64_t micros = nowMicros % 1000000 + (milliseconds % 1000) * 1000;
    // One carry is enough for non-negative input, as both parts are below a second. From 5,900,000
    // microseconds, 1200 milliseconds give 6 s and 1,100,000, hence 7 s and 100,000.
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
        condition.Wait(mutex);
        return true;
    }
    const timespec deadline = ConditionDeadline(engine::Clock::UnixMicros(), milliseconds);
    return engine::ConditionWaitUntil(
        condition, mutex, static_cast<int64_t>(deadline.tv_sec) * 1000000 + deadline.tv_nsec / 1000);
}

int64_t NowMs() {
    return engine::Clock::UnixMicros() / 1000;
}

}  // namespace game
