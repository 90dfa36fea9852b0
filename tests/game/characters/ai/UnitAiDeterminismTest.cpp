// Three units choosing behaviours against a moving player give the same state text and generator
// counters tick by tick in two runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/DeterminismScene.h"
#include "tests/support/StateTextDiff.h"

namespace game {
namespace {

TEST(UnitAiDeterminismTest, UnitsGiveTheSameStateTextInTwoRuns) {
    const testkit::DeterminismRun first = testkit::RunUnitScene(500);
    const testkit::DeterminismRun second = testkit::RunUnitScene(500);
    EXPECT_EQ(first.errors, 0);
    ASSERT_EQ(first.states.size(), 500u);
    const std::optional<std::string> difference =
        testkit::StateTextDiff::FirstDifference(first.states, second.states);
    EXPECT_FALSE(difference.has_value()) << *difference;
    // The run did something: units were alerted, approached the player (behaviour 1) and drew numbers.
    bool alerted = false;
    bool approached = false;
    for (const std::string& state : first.states) {
        alerted = alerted || state.find(" alerted ") != std::string::npos;
        approached = approached || state.find("UnitA 1 ") != std::string::npos ||
                     state.find("UnitB 1 ") != std::string::npos ||
                     state.find("UnitC 1 ") != std::string::npos;
    }
    EXPECT_TRUE(alerted);
    EXPECT_TRUE(approached);
    EXPECT_EQ(first.states.back().find("\n0/0"), std::string::npos) << first.states.back();
}

TEST(UnitAiDeterminismTest, AStepScriptGivesTheSameStateTextInTwoRuns) {
    const testkit::DeterminismRun first = testkit::RunStepScriptScene(300);
    const testkit::DeterminismRun second = testkit::RunStepScriptScene(300);
    EXPECT_EQ(first.errors, 0);
    ASSERT_EQ(first.states.size(), 300u);
    const std::optional<std::string> difference =
        testkit::StateTextDiff::FirstDifference(first.states, second.states);
    EXPECT_FALSE(difference.has_value()) << *difference;
    // The script ran, once with its sub-script beside it.
    bool running = false;
    bool both = false;
    for (const std::string& state : first.states) {
        running = running || state.starts_with("Striker 0 1 ");
        both = both || state.starts_with("Striker 0 2 ");
    }
    EXPECT_TRUE(running);
    EXPECT_TRUE(both);
}

}  // namespace
}  // namespace game
