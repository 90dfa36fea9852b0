// CoroutineTest: developer routines that log how coroutine waits meet game time, frames and the clock.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Routine.h"

namespace game {

/// Nothing starts these; a developer starts one with `StartCoroutine` and reads the log. The routines
/// cannot be reset (`NotSupportedError`); stopping one ends it at once.
class CoroutineTest : public engine::MonoBehaviour {
    ENGINE_TYPE(CoroutineTest, engine::MonoBehaviour, "Game.CoroutineTest")

public:
    /// Endless: a line, 0.5 s of game time, one frame, again.
    engine::Routine LoopRoutine();
    /// Three lines with the game time, each followed by a wait for the clock's next tick.
    engine::Routine TickRoutine();
    /// A line, 3 s, a line, then `WaitUntilRoutine` run on the clock's object and waited for, a line,
    /// 3 s, a line. Without a main clock the start raises `NullReferenceError` (the routine ends).
    engine::Routine NestedRoutine();
    /// A line, 2 s, a line, a wait until more than 5 s of game time have passed since then, a line,
    /// 3 s, a line.
    engine::Routine WaitUntilRoutine();
};

}  // namespace game
