// Frame time: fixed steps from the accumulator, the delta cap, scaling, forced steps and the fixed clock.
#include "engine/runtime/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Exception.h"
#include "tests/engine/runtime/RuntimeKit.h"

namespace engine::runtimetest {
namespace {

using TimeTest = testkit::WorldTest;

// Samples what game code reads in each kind of callback.
class TimeReader : public MonoBehaviour {
    ENGINE_TYPE(TimeReader, MonoBehaviour, "Test.TimeReader")

public:
    // Gets one entry per LateUpdate, so index i holds the number of fixed steps that ran in frame
    // i.
    std::vector<int32_t> stepsPerFrame;
    // Counts up in FixedUpdate and goes back to zero in LateUpdate, after its value has been
    // stored for the frame.
    int32_t stepsThisFrame = 0;
    // The four fixed lists grow together, one entry per fixed step, so the same index in each of
    // them describes the same step.
    std::vector<float> fixedDeltas;
    std::vector<float> fixedTimes;
    std::vector<float> fixedClock;
    std::vector<bool> fixedFlags;
    std::vector<float> updateDeltas;
    std::vector<bool> updateFlags;

    void FixedUpdate() override {
        ++stepsThisFrame;
        fixedDeltas.push_back(Time::get_deltaTime());
        fixedTimes.push_back(Time::get_time());
        fixedClock.push_back(Time::get_fixedTime());
        fixedFlags.push_back(Time::get_inFixedTimeStep());
    }
    void Update() override {
        updateDeltas.push_back(Time::get_deltaTime());
        updateFlags.push_back(Time::get_inFixedTimeStep());
    }
    // Closes the frame's count here because the frame's fixed steps are already done by
    // LateUpdate. A frame without steps still adds an entry, a 0.
    void LateUpdate() override {
        stepsPerFrame.push_back(stepsThisFrame);
        stepsThisFrame = 0;
    }
};

struct StepCase {
    const char* name;
    // Seconds handed to the world for each frame, before the delta cap is applied.
    double dt;
    int32_t frames;
    // Expected fixed steps, one number per frame, so its length must equal `frames`.
    std::vector<int32_t> steps;
};

// Each frame adds its delta to what the last one left over, and whole steps of 20000 microseconds
// are taken out. With 0.05: 50000 gives 2 steps and leaves 10000, then 60000 gives 3 and leaves
// nothing. With 1.0 the delta is cut to 333300: 16 steps leave 13300, then 346600 gives 17. At
// sixty hertz the first 16667 is too short for a step, and the second frame reaches 33334.
TEST_F(TimeTest, FixedStepsFollowTheAccumulatedDelta) {
    const StepCase cases[] = {
        {"ten frames of 0.05", 0.05, 10, {2, 3, 2, 3, 2, 3, 2, 3, 2, 3}},
        {"one second, capped", 1.0, 2, {16, 17}},
        {"exactly a step", 0.02, 3, {1, 1, 1}},
        {"half a step", 0.01, 4, {0, 1, 0, 1}},
        {"sixty hertz", 1.0 / 60.0, 6, {0, 1, 1, 1, 1, 1}},
        {"a zero frame", 0.0, 2, {0, 0}},
        {"a negative frame", -0.5, 2, {0, 0}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case keeps the time left over by one case out of the next. The reader
        // has to be created after the restart to belong to the new world.
        RestartWorld();
        Ref<TimeReader> reader = GameObject::Create("Reader")->AddComponent<TimeReader>();
        world().RunFrames(c.frames, c.dt);
        EXPECT_EQ(reader->stepsPerFrame, c.steps);
        // This count covers the last frame alone: the first case gives 3 here, not the 25 steps of
        // the whole run.
        EXPECT_EQ(world().get_player().get_lastFixedStepCount(), c.steps.back());
    }
}

TEST_F(TimeTest, TenFramesOfFiftyMillisecondsEndOnTheFixedClock) {
    world().RunFrames(10, 0.05);
    // Ten frames of 50000 microseconds make 500000, and so do the 25 steps of 20000 they trigger.
    // The clocks meet because the tenth frame leaves no remainder; after nine frames the fixed
    // clock would stand at 440000 against 450000.
    EXPECT_EQ(Time::get_timeMicros(), 500'000);
    EXPECT_EQ(Time::get_fixedTimeMicros(), 500'000);
    EXPECT_EQ(Time::get_frameCount(), 10);
}

TEST_F(TimeTest, InsideAFixedStepTheClockReadsTheFixedValues) {
    Ref<TimeReader> reader = GameObject::Create("Reader")->AddComponent<TimeReader>();
    Time::set_timeScale(0.5f);
    world().RunFrames(2, 0.1);  // scaled 0.05 per frame: 2 steps, then 3
    // Stops the test on a wrong count, since the loop below would pass without checking anything
    // if no step had run.
    ASSERT_EQ(reader->fixedDeltas.size(), 5u);
    for (size_t i = 0; i < reader->fixedDeltas.size(); ++i) {
        // Inside a step deltaTime gives the step length, not the frame's scaled 0.05.
        EXPECT_EQ(reader->fixedDeltas[i], Time::get_fixedDeltaTime());
        EXPECT_EQ(reader->fixedTimes[i], reader->fixedClock[i]);
        // The clock has already moved by the time FixedUpdate runs: the first step reads 0.02
        // rather than 0, and the fifth reads 0.1.
        EXPECT_FLOAT_EQ(reader->fixedTimes[i], 0.02f * static_cast<float>(i + 1));
        EXPECT_TRUE(reader->fixedFlags[i]);
    }
    // Update gets the frame's scaled delta again, so the fixed values last only as long as the
    // steps.
    EXPECT_EQ(reader->updateDeltas, (std::vector<float>{0.05f, 0.05f}));
    EXPECT_EQ(reader->updateFlags, (std::vector<bool>{false, false}));
    EXPECT_FLOAT_EQ(Time::get_time(), 0.1f);
    // Time scale leaves the unscaled clock alone: two frames of 0.1 give 0.2, while the scaled
    // clock stops at 0.1.
    EXPECT_FLOAT_EQ(Time::get_unscaledTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::get_unscaledDeltaTime(), 0.1f);
}

TEST_F(TimeTest, ALongFrameIsCappedButRealTimeCountsAll) {
    world().RunFrame(1.0);
    // The cap applies to the unscaled delta as well as the scaled one. Only the realtime clock
    // takes in the full second.
    EXPECT_FLOAT_EQ(Time::get_deltaTime(), 0.3333f);
    EXPECT_FLOAT_EQ(Time::get_unscaledDeltaTime(), 0.3333f);
    EXPECT_EQ(Time::get_timeMicros(), 333'300);
    EXPECT_EQ(Time::get_realtimeMicros(), 1'000'000);
    EXPECT_FLOAT_EQ(Time::get_realtimeSinceStartup(), 1.0f);
    EXPECT_EQ(Clock::MonotonicMicros(), 1'000'000);  // the test world's clock moves with the frames
    // The new cap applies from the next frame on. The remainder of the first frame, 333300 less 16
    // steps of 20000, stays in the accumulator.
    Time::set_maxDeltaTime(0.1f);
    world().RunFrame(1.0);
    EXPECT_EQ(world().get_player().get_lastFixedStepCount(), 5);  // 0.0133 left over plus 0.1
}

TEST_F(TimeTest, ForcedStepsRunExactlyAndTimeStillAdvances) {
    Ref<TimeReader> reader = GameObject::Create("Reader")->AddComponent<TimeReader>();
    // The second argument sets the number of steps outright: 3 steps run although 0.001 seconds is
    // far less than one step.
    world().RunFrame(0.001, 3);
    // A forced count of 0 suppresses the 16 steps that the capped delta would otherwise bring.
    world().RunFrame(1.0, 0);
    world().RunFrame(0.05, 1);
    // Sets a count for the frames that follow without passing one of their own; nullopt below
    // hands the choice back to the accumulator.
    world().set_ticksPerFrame(2);
    world().RunFrames(2, 0.05);
    world().set_ticksPerFrame(std::nullopt);
    world().RunFrame(0.05);  // the accumulator starts afresh after forced frames
    EXPECT_EQ(reader->stepsPerFrame, (std::vector<int32_t>{3, 0, 1, 2, 2, 2}));
    // Forced frames move the time by their delta, capped as usual: 1000, then 333300 for the long
    // frame, then four frames of 50000.
    EXPECT_EQ(Time::get_timeMicros(), 1'000 + 333'300 + 4 * 50'000);
    // The fixed clock moves by steps run, not by time passed. The ten steps give 200000, well
    // behind the 534300 of the frame clock.
    EXPECT_EQ(Time::get_fixedTimeMicros(), 10 * 20'000);
}

TEST_F(TimeTest, TimeScaleZeroStopsScaledTimeAndSteps) {
    Ref<TimeReader> reader = GameObject::Create("Reader")->AddComponent<TimeReader>();
    Time::set_timeScale(0.0f);
    world().RunFrames(3, 0.05);
    EXPECT_EQ(reader->stepsPerFrame, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Time::get_timeMicros(), 0);
    EXPECT_EQ(Time::get_unscaledTimeMicros(), 150'000);
    // Nothing was saved up while the scale was zero: 0.05 at scale 2 is 100000 microseconds,
    // exactly 5 steps. Had the stopped frames counted, there would be more.
    Time::set_timeScale(2.0f);
    world().RunFrame(0.05);
    EXPECT_EQ(reader->stepsPerFrame.back(), 5);
}

TEST_F(TimeTest, BadSettingsAreRefusedAndKeepTheOldValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zero is missing from this list because it is a valid scale, the one that stops time. 100.5
    // and 3.4e38 are finite but above the upper limit of 100.
    for (float value : {-1.0f, nan, inf, -inf, 100.5f, 3.4e38f}) {
        EXPECT_THROW(Time::set_timeScale(value), ArgumentOutOfRangeError) << value;
    }
    // Here zero is refused, and so is 1e-7, which is positive but rounds to 0 microseconds.
    for (float value : {0.0f, -0.02f, nan, inf, 1e-7f}) {
        EXPECT_THROW(Time::set_fixedDeltaTime(value), ArgumentOutOfRangeError) << value;
        EXPECT_THROW(Time::set_maxDeltaTime(value), ArgumentOutOfRangeError) << value;
    }
    // Each setter must check its argument before storing it, so the defaults are still in place
    // after the refused calls.
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
    EXPECT_EQ(Time::get_fixedDeltaTime(), 0.02f);
    EXPECT_EQ(Time::get_fixedDeltaMicros(), 20'000);
    EXPECT_EQ(Time::get_maxDeltaTime(), 0.3333f);
    Time::set_timeScale(100.0f);  // the largest factor the fixed-step accumulator is sized for
    EXPECT_EQ(Time::get_timeScale(), 100.0f);
}

TEST_F(TimeTest, SecondsRoundToTheNearestMicrosecond) {
    // 0.02f and 0.1f widened to double are slightly off the decimal value, so cutting off instead
    // of rounding could lose a microsecond. Half a microsecond rounds up to 1. Negative values and
    // NaN give 0, and 1e300 stops at the largest int64_t, because converting an out-of-range
    // double to an integer is undefined in C++.
    const struct {
        double seconds;
        int64_t micros;
    } cases[] = {
        {0.02, 20'000},
        {static_cast<double>(0.02f), 20'000},
        {static_cast<double>(0.1f), 100'000},
        {0.0000005, 1},
        {0.0000004, 0},
        {-1.0, 0},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Time::SecondsToMicros(c.seconds), c.micros) << c.seconds;
    }
}

TEST_F(TimeTest, TimeSinceLevelLoadRestartsWithASceneAndFrameCountCounts) {
    world().RunFrames(3, 0.1);
    EXPECT_FLOAT_EQ(Time::get_timeSinceLevelLoad(), 0.3f);
    // Loading a scene restarts timeSinceLevelLoad but not the frame count, which goes on from 3 to
    // 5. The load itself does not count as a frame.
    world().LoadScene("Next", "Root");
    world().RunFrames(2, 0.1);
    EXPECT_FLOAT_EQ(Time::get_timeSinceLevelLoad(), 0.2f);
    EXPECT_EQ(Time::get_frameCount(), 5);
}

}  // namespace
}  // namespace engine::runtimetest
