// The next-tick coroutine wait.
#include "game/core/WaitForNextTick.h"

#include "engine/base/Arithmetic.h"
#include "game/core/TickScheduler.h"

namespace game {

// Fixes its target once, at construction, then polls the clock: built at tick 7, it waits until
// the counter reads 8.
WaitForNextTick::WaitForNextTick()
    : targetTick(engine::WrapAdd(TickScheduler::Instance->get_CurrentTick(), 1)) {}

bool WaitForNextTick::keepWaiting() {
    return TickScheduler::Instance->get_CurrentTick() < targetTick;
}

}  // namespace game
