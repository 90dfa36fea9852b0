// The benchmark frame loop.
#include "bench/support/BenchWorld.h"

#include "engine/base/StaticsRegistry.h"
#include "engine/object/Lifecycle.h"
#include "engine/runtime/Time.h"

namespace benchkit {

// Benchmark frames run on scripted time: statics are reset first, the clock source goes in before
// the player exists, and each frame advances the clock before the player runs.
BenchWorld::BenchWorld() {
    engine::StaticsRegistry::ResetAll();
    clockSource_ = std::make_unique<engine::Clock::ScopedSource>(clock_);
    player_ = std::make_unique<engine::Player>();
}

BenchWorld::~BenchWorld() {
    // Undone in reverse, so the player and the remaining objects go while the scripted clock is
    // still installed.
    player_.reset();
    engine::Lifecycle::Reset();
    clockSource_.reset();
}

void BenchWorld::RunFrame(double dt, std::optional<int32_t> ticks) {
    clock_.Advance(engine::Time::SecondsToMicros(dt));
    engine::FrameInput input;
    input.realDelta = dt;
    input.fixedSteps = ticks;
    player_->RunFrame(input);
}

}  // namespace benchkit
