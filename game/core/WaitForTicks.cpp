// The tick-counted coroutine wait.
#include "game/core/WaitForTicks.h"

#include "engine/base/Arithmetic.h"
#include "game/core/TickScheduler.h"

namespace game {

// Fixes its target once, at construction, then polls the clock: 3 ticks from tick 10 end when the
// counter reads 13.
WaitForTicks::WaitForTicks(int32_t n)
    : count(n), targetTick(engine::WrapAdd(TickScheduler::Instance->get_CurrentTick(), n)) {}

bool WaitForTicks::keepWaiting() {
    return TickScheduler::Instance->get_CurrentTick() < targetTick;
}

}  // namespace game
