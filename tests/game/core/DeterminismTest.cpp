// The same seed gives the same state text at every tick; the diff printer names where runs part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DeterminismScene.h"
#include "tests/support/StateTextDiff.h"

namespace game {
namespace {

TEST(DeterminismTest, TwoRunsFromOneSeedGiveTheSameStateTextAtEveryTick) {
    const testkit::DeterminismRun first = testkit::RunDeterminismScene(1500, 42);
    const testkit::DeterminismRun second = testkit::RunDeterminismScene(1500, 42);
    // Errors are checked apart from the texts, since two runs that fail in the same way would
    // still compare equal.
    EXPECT_EQ(first.errors, 0);
    EXPECT_EQ(second.errors, 0);
    // The exact count rules out two runs that match only because both stopped early.
    ASSERT_EQ(first.states.size(), 1500u);
    const std::optional<std::string> difference =
        testkit::StateTextDiff::FirstDifference(first.states, second.states);
    // The streamed value is evaluated only when the check fails, and then the optional holds a
    // text, so the dereference is valid.
    EXPECT_FALSE(difference.has_value()) << *difference;

    // The scene is not trivial: wanderers come and go and draws accumulate.
    EXPECT_NE(first.states.front(), first.states.back());
    EXPECT_GT(first.states.back().size(), 20u);
    // A neighbouring seed has to give a different run; otherwise the equality above would prove
    // nothing about the seed.
    const testkit::DeterminismRun other = testkit::RunDeterminismScene(1500, 43);
    EXPECT_TRUE(testkit::StateTextDiff::FirstDifference(first.states, other.states).has_value());
}

TEST(StateTextDiffTest, NamesTheFirstDifferingTickItsLinesAndTheCounters) {
    // The last line of each state holds the generator's counters, range calls before int calls;
    // the lines above it are the scene's.
    const std::vector<std::string> expected = {"1.00,2.00\n3/4", "1.00,2.50\n4.00,0.00\n5/6", "x\n7/8"};
    std::vector<std::string> actual = expected;
    actual[1] = "1.00,2.75\n5/7";
    // The third argument numbers the first state, so a difference at index 1 is reported as tick
    // 101. Lines are paired by position, which sets the shorter text's counters '5/7' against
    // '4.00,0.00', yet the summary still compares the last lines of both.
    EXPECT_EQ(testkit::StateTextDiff::FirstDifference(expected, actual, 100),
              std::optional<std::string>("state text differs at tick 101\n"
                                         "  line 1: expected '1.00,2.50' got '1.00,2.75'\n"
                                         "  line 2: expected '4.00,0.00' got '5/7'\n"
                                         "  line 3: expected '5/6' got <none>\n"
                                         "  generator calls (range/int): expected 5/6 got 5/7\n"));
    EXPECT_FALSE(testkit::StateTextDiff::FirstDifference(expected, expected).has_value());
    // The shorter run matches as far as it goes, so the report names the first tick it lacks:
    // index 1, counted from 0 by default.
    actual = {expected[0]};
    EXPECT_EQ(
        testkit::StateTextDiff::FirstDifference(expected, actual),
        std::optional<std::string>("state text differs at tick 1\n  actual run ended before this tick\n"));
}

}  // namespace
}  // namespace game
