// Play statistics: timers on unscaled time, counters and the two-level damage sums.
#include "game/data/PlayStatsTracker.h"

#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

// Exercises a tracker component that is added to a new object before each test. Values go in
// through the tracker's own calls and come back through its getters or as the text of its
// containers, which also shows the keys a read leaves behind. Timer readings change as the test
// world runs frames, so the frame lengths decide the expected seconds.
class PlayStatsTrackerTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        stats = engine::GameObject::Create("Stats")->AddComponent<PlayStatsTracker>();
    }

    engine::Ref<PlayStatsTracker> stats;
};

TEST_F(PlayStatsTrackerTest, DamageIsSummedPerPlayerOverItsAttackers) {
    // Nothing here assigns Instance; adding the component in SetUp has to have done it.
    EXPECT_EQ(PlayStatsTracker::Instance, stats);
    stats->AddNestedValue("hero", "A", 3.5f);
    stats->AddNestedValue("hero", "B", 2.0f);
    stats->AddNestedValue("rogue", "A", 1.0f);
    EXPECT_EQ(stats->GetNestedSum("hero"), 5.5f);
    EXPECT_EQ(stats->GetNestedValue("hero", "A"), 3.5f);
    EXPECT_EQ(stats->GetNestedValue("hero", "C"), 0.0f);
    EXPECT_EQ(stats->GetNestedValue("mage", "A"), 0.0f);
    EXPECT_EQ(stats->GetNestedSum("mage"), 0.0f);
    // Adding to an existing pair accumulates: 3.5 + 0.25 is 3.75 for A, and with B's 2 the sum is
    // 5.75.
    stats->AddNestedValue("hero", "A", 0.25f);
    EXPECT_EQ(stats->GetNestedSum("hero"), 5.75f);
    // Neither "mage" nor "C" appears, so the reads above inserted nothing.
    EXPECT_EQ(stats->nestedSums->ToString(), R"({"hero":{"A":"3.75","B":"2"},"rogue":{"A":"1"}})");
    stats->ResetNestedCounters();
    EXPECT_EQ(stats->GetNestedSum("hero"), 0.0f);
}

TEST_F(PlayStatsTrackerTest, CountersCountFromZeroAndReadingAnAbsentOneInsertsNothing) {
    EXPECT_EQ(stats->GetCounter("grunt"), 0);
    EXPECT_EQ(stats->counters->get_Count(), 0);
    stats->IncrementCounter("grunt");
    stats->IncrementCounter("grunt");
    stats->IncrementCounter("hero");
    EXPECT_EQ(stats->GetCounter("grunt"), 2);
    EXPECT_EQ(stats->GetCounter("hero"), 1);
    stats->ResetCounters();
    EXPECT_EQ(stats->GetCounter("grunt"), 0);

    stats->AddToSpareCounter("gems", 3);
    stats->AddToSpareCounter("gems", -1);
    EXPECT_EQ(stats->GetSpareCounter("gems"), 2);
    // Unlike GetCounter, reading an absent spare counter inserts it as "0".
    EXPECT_EQ(stats->GetSpareCounter("keys"), 0);
    EXPECT_EQ(stats->spareCounters->ToString(), R"({"gems":"2","keys":"0"})");
    // This reset leaves the spare counters alone: "gems" is still 2 below.
    stats->ResetCounters();
    stats->RemoveSpareCounter("keys");
    EXPECT_EQ(stats->spareCounters->ToString(), R"({"gems":"2"})");
}

TEST_F(PlayStatsTrackerTest, TimersRunOnUnscaledTimeAndARestartBeginsAgain) {
    EXPECT_EQ(stats->GetTimerElapsed(PlayStatsTracker::kLevelTimerName), 0.0f);
    // This frame precedes the start and must not count: the next four give 4 x 0.25 = 1 second.
    world().RunFrame(0.25);
    stats->StartTimer(PlayStatsTracker::kLevelTimerName);
    world().RunFrames(4, 0.25);
    EXPECT_FLOAT_EQ(stats->GetTimerElapsed(PlayStatsTracker::kLevelTimerName), 1.0f);
    world().RunFrame(0.25);
    EXPECT_FLOAT_EQ(stats->GetTimerElapsed(PlayStatsTracker::kLevelTimerName), 1.25f);
    stats->StartTimer(PlayStatsTracker::kLevelTimerName);
    EXPECT_EQ(stats->GetTimerElapsed(PlayStatsTracker::kLevelTimerName), 0.0f);
    world().RunFrame(0.25);
    EXPECT_FLOAT_EQ(stats->GetTimerElapsed(PlayStatsTracker::kLevelTimerName), 0.25f);
    EXPECT_EQ(stats->GetTimerElapsed("other"), 0.0f);
}

}  // namespace
}  // namespace game
