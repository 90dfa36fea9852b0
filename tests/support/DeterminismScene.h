// The determinism scenes: keyed handlers and one-shot actions that draw from the generator, spawn, move
// and despawn pooled characters; characters walking and falling onto the ground; enemy units choosing
// behaviours against a moving player. Run headless tick by tick, giving the state text after every tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

/// What a run gave.
struct DeterminismRun {
    /// The clock's state text after each tick, tick 0 first.
    std::vector<std::string> states;
    /// Error, Assert and Exception entries logged during the run.
    int32_t errors = 0;
};

/// Runs the scene on a fresh player (every static reset first, a scripted clock, the game's modules)
/// for `ticks` ticks of one fixed step per frame, after resetting the clock to tick 0 with `seed`.
/// Objects and statics are dropped afterwards. Needs no test framework (the CI comparison runs it).
DeterminismRun RunDeterminismScene(int32_t ticks, int32_t seed);

/// The characters scene run the same way: two characters walking toward each other while they fall onto
/// a ground box, on the real movement step (probes, landing, the camera-range rules).
DeterminismRun RunCharacterScene(int32_t ticks);

/// The unit AI scene run the same way: three enemy units (idle, alert, approach the player) selecting
/// behaviours against a player who walks to and fro and hurts one of them now and then. Each tick's text
/// starts with one line per unit (its current behaviour, whether it is alerted, its decision timer and
/// its target's name) before the clock's state text.
DeterminismRun RunUnitScene(int32_t ticks);

/// A unit running a step script (walks, waits, jumps, moves, a conditional wait with its sub-script, a
/// message) against a player who walks to and fro and hurts it now and then. Each tick's text starts
/// with the unit's line (its current behaviour, running scripts, cooldown end, recovery and target).
DeterminismRun RunStepScriptScene(int32_t ticks);

}  // namespace testkit
