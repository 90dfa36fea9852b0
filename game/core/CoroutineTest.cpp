// The four timing routines.
#include "game/core/CoroutineTest.h"

#include <string>

#include "engine/base/NumberText.h"
#include "engine/runtime/CustomYieldInstruction.h"
#include "engine/runtime/Time.h"
#include "engine/system/Debug.h"
#include "game/core/TickScheduler.h"
#include "game/core/WaitForNextTick.h"

namespace game {

// Logs lines around different kinds of wait, so their timing can be read from the log. Each
// routine is a coroutine that hands its wait to the engine with co_yield and continues when that
// wait is over. NestedRoutine also starts WaitUntilRoutine on the tick scheduler and resumes after
// it ends.
engine::Routine CoroutineTest::LoopRoutine() {
    for (;;) {
        engine::Debug::Log("CoroutineTest::LoopRoutine: loop");
        co_yield engine::WaitForSeconds(0.5f);
        co_yield nullptr;
    }
}

engine::Routine CoroutineTest::TickRoutine() {
    for (int i = 0; i < 3; ++i) {
        engine::Debug::Log("CoroutineTest::TickRoutine: time " +
                           engine::NumberText::FormatG7(engine::Time::get_time()));
        // The third pass waits too, so the routine ends one tick after its last line.
        co_yield WaitForNextTick();
    }
}

// Takes at least 16 s of game time: 3 + (2 + 5 + 3) + 3.
engine::Routine CoroutineTest::NestedRoutine() {
    engine::Debug::Log("CoroutineTest::NestedRoutine: start");
    co_yield engine::WaitForSeconds(3.0f);
    engine::Debug::Log("CoroutineTest::NestedRoutine: starting the inner routine on the clock");
    const engine::Coroutine inner = TickScheduler::Instance->StartCoroutine(WaitUntilRoutine());
    co_yield inner;
    engine::Debug::Log("CoroutineTest::NestedRoutine: the inner routine ended");
    co_yield engine::WaitForSeconds(3.0f);
    engine::Debug::Log("CoroutineTest::NestedRoutine: end");
}

engine::Routine CoroutineTest::WaitUntilRoutine() {
    engine::Debug::Log("CoroutineTest::WaitUntilRoutine: start");
    co_yield engine::WaitForSeconds(2.0f);
    engine::Debug::Log("CoroutineTest::WaitUntilRoutine: waiting for 5 s to pass");
    const float noted = engine::Time::get_time();
    // The start time is captured by value after the 2 s wait, so those 2 s do not count; at
    // exactly 5 s the wait still holds.
    co_yield engine::WaitUntil([noted] { return engine::Time::get_time() - noted > 5.0f; });
    engine::Debug::Log("CoroutineTest::WaitUntilRoutine: 5 s passed");
    co_yield engine::WaitForSeconds(3.0f);
    engine::Debug::Log("CoroutineTest::WaitUntilRoutine: end");
}

}  // namespace game
