// Timed condition waits on the client's mutexes, and the wall clock they measure against.
#pragma once

#include <time.h>

#include <cstdint>

#include "engine/base/ConditionVariable.h"
#include "game/analytics/Mutex.h"

namespace game {

using Condition = engine::ConditionVariable;

/// Waits on `condition` with `mutex` held by the caller: without limit for 0 milliseconds (then true),
/// otherwise until the wall-clock deadline `milliseconds` from now. False when the deadline passed,
/// true when the wait was woken (callers loop on their own condition).
bool ConditionWait(Condition& condition, Mutex& mutex, int64_t milliseconds);
/// The absolute deadline `milliseconds` after `nowMicros` (microseconds since 1970), with the
/// microseconds carried into the seconds.
timespec ConditionDeadline(int64_t nowMicros, int64_t milliseconds);
/// Milliseconds since 1970 of the wall clock (the engine's clock source).
int64_t NowMs();

}  // namespace game
