// BenchWorld: a frame loop for benchmarks: fresh engine statics, a scripted clock and a player.
#pragma once

#include <memory>
#include <optional>

#include "engine/base/Clock.h"
#include "engine/base/ScriptedClock.h"
#include "engine/runtime/Player.h"

namespace benchkit {

/// One at a time, like the player it owns. Objects made while it exists go with it.
class BenchWorld {
public:
    /// Resets every registered static (objects, scenes, settings, time), installs a scripted clock and
    /// a new player.
    BenchWorld();
    /// Destroys the player and every object; puts the clock back.
    ~BenchWorld();
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    engine::Player& get_player() { return *player_; }
    /// One frame of `dt` real seconds with `ticks` fixed steps (unset: from the accumulated time).
    void RunFrame(double dt, std::optional<int32_t> ticks = std::nullopt);

private:
    engine::ScriptedClock clock_;
    std::unique_ptr<engine::Clock::ScopedSource> clockSource_;
    std::unique_ptr<engine::Player> player_;
};

}  // namespace benchkit
