// Timed condition waits on the client's mutexes, and the wall clock they measure against.
#pragma once

#include <pthread.h>
#include <time.h>

#include <cstdint>

#include "game/analytics/Mutex.h"

namespace game {

/// A condition variable with default attributes.
struct Condition {
    pthread_cond_t native;
};

void ConditionInit(Condition& condition);
void ConditionDestroy(Condition& condition);
/// Waits on `condition` with `mutex` held by the caller: without limit for 0 milliseconds (then true),
/// otherwise until the wall-clock deadline `milliseconds` from now. False when the wait timed out or
/// failed, true when it was woken.
bool ConditionWait(Condition& condition, Mutex& mutex, int64_t milliseconds);
/// The absolute deadline `milliseconds` after `nowMicros` (microseconds since 1970), with the
/// microseconds carried into the seconds.
timespec ConditionDeadline(int64_t nowMicros, int64_t milliseconds);
/// Milliseconds since 1970 of the wall clock.
int64_t NowMs();

}  // namespace game
