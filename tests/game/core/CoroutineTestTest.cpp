// The developer timing routines in a headless player with the core scene's clock.
#include "game/core/CoroutineTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/runtime/Coroutine.h"
#include "game/core/TickScheduler.h"
#include "tests/support/CoreScene.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using Lines = std::vector<std::string>;

// Loads the core scene, whose clock resumes the routines that wait for ticks, and puts the
// routines on the "Developer" object, so that switching this object off stops what was started on
// it.
class CoroutineTestTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        scene = testkit::LoadCoreScene(world(), "Developer");
        routines = scene.tree.Add<CoroutineTest>("Developer");
        // Drops what loading the scene has logged, so a test's first Take holds only its own
        // lines.
        TakeLog();
    }

    // The routines' lines logged since the last call, without their "Log: CoroutineTest::" prefix.
    Lines Take() {
        Lines lines;
        for (const std::string& line : TakeLog()) {
            const std::string prefix = "Log: CoroutineTest::";
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a starts-with test.
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line.substr(prefix.size()));
            }
        }
        return lines;
    }

    testkit::CoreScene scene;
    engine::Ref<CoroutineTest> routines;
};

TEST_F(CoroutineTestTest, TickRoutineLogsThreeTimesOneTickApart) {
    world().RunFrame(0.02, 0);
    routines->StartCoroutine(routines->TickRoutine());
    // Starting a routine runs it up to its first wait at once, so this line is there before
    // another frame has run.
    EXPECT_EQ(Take(), (Lines{"TickRoutine: time 0.02"}));
    world().RunFrame(0.02, 0);  // a frame without a tick does not resume it
    EXPECT_TRUE(Take().empty());
    world().RunFrame(0.02, 1);
    // The time is 0.06 and not 0.04, because the frame in between had no tick.
    EXPECT_EQ(Take(), (Lines{"TickRoutine: time 0.06"}));
    world().RunFrame(0.02, 1);
    EXPECT_EQ(Take(), (Lines{"TickRoutine: time 0.08"}));
    world().RunFrames(3, 0.02, 1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(CoroutineTestTest, NestedRoutineWaitsForTheInnerOneRunningOnTheClock) {
    routines->StartCoroutine(routines->NestedRoutine());
    world().RunFrames(200, 0.1);
    EXPECT_EQ(Take(), (Lines{"NestedRoutine: start", "NestedRoutine: starting the inner routine on the clock",
                             "WaitUntilRoutine: start", "WaitUntilRoutine: waiting for 5 s to pass",
                             "WaitUntilRoutine: 5 s passed", "WaitUntilRoutine: end",
                             "NestedRoutine: the inner routine ended", "NestedRoutine: end"}));

    // The inner routine belongs to the clock: switching the developer object off ends the outer one only.
    routines->StartCoroutine(routines->NestedRoutine());
    // 3.5 s are enough for the inner routine to start but not for it to announce its wait. Take
    // then empties the log, so the last check sees only what follows the switch-off.
    world().RunFrames(35, 0.1);
    EXPECT_EQ(Take().back(), "WaitUntilRoutine: start");
    routines->get_gameObject()->SetActive(false);
    world().RunFrames(200, 0.1);
    EXPECT_EQ(Take(), (Lines{"WaitUntilRoutine: waiting for 5 s to pass", "WaitUntilRoutine: 5 s passed",
                             "WaitUntilRoutine: end"}));
}

TEST_F(CoroutineTestTest, LoopRoutineWaitsHalfASecondAndAFrameAndEndsWhenStopped) {
    const engine::Coroutine loop = routines->StartCoroutine(routines->LoopRoutine());
    // Half a second is five frames of 0.1 s, and the extra frame makes it 0.6 s from line to line.
    world().RunFrames(12, 0.1);  // lines at 0, 0.6 and 1.2 s
    EXPECT_EQ(Take().size(), 3u);
    routines->StopCoroutine(loop);
    world().RunFrames(20, 0.1);
    EXPECT_TRUE(Take().empty());

    // Reset is refused for a routine that has not started as well as for a running one; to run it
    // again, ask for a new routine.
    EXPECT_THROW(routines->TickRoutine().Reset(), engine::NotSupportedError);
    engine::Routine started = routines->WaitUntilRoutine();
    routines->StartCoroutine(started);
    EXPECT_THROW(started.Reset(), engine::NotSupportedError);
}

}  // namespace
}  // namespace game
