// WaitForTicks: a coroutine wait counted in ticks of the shared clock.
#pragma once

#include <cstdint>

#include "engine/runtime/CustomYieldInstruction.h"

namespace game {

/// Waits while the shared clock's tick is below the tick at construction plus `count`; 0 does not wait.
/// Constructing it without a shared clock raises `NullReferenceError`.
class WaitForTicks : public engine::CustomYieldInstruction {
public:
    explicit WaitForTicks(int32_t n);
    bool keepWaiting() override;

    int32_t count;
    int32_t targetTick;
};

}  // namespace game
