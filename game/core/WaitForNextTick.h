// WaitForNextTick: a coroutine wait until the shared clock has completed one more tick.
#pragma once

#include <cstdint>

#include "engine/runtime/CustomYieldInstruction.h"

namespace game {

/// Waits while the shared clock's tick is below the tick at construction plus one. Constructing it
/// without a shared clock raises `NullReferenceError`.
class WaitForNextTick : public engine::CustomYieldInstruction {
public:
    WaitForNextTick();
    bool keepWaiting() override;

    int32_t targetTick;
};

}  // namespace game
