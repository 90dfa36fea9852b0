// Behaviour settings: the fixed-point and float range-and-chance tests and their draws, the chance a
// behaviour saves and restores, and lookups by name.
#include "game/characters/ai/BehaviourSettings.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/characters/ai/ActionTable.h"
#include "game/characters/ai/BehaviourType.h"
#include "game/core/FixedMath.h"
#include "tests/game/characters/ai/UnitTest.h"

namespace game {
namespace {

// Builds settings from float ranges and a chance for the tests of the range-and-chance check. Init
// has to run after the floats are set, because the fixed-point test reads the thousandths it
// derives. Seeding the generator and comparing its call counters shows when a test draws and which
// draw it got. The later tests use a whole unit to follow a chance that is tuned by name and
// restored on reset, and end with lookups in an action table.
BehaviourSettings Ranged(float minX, float maxX, float minY, float maxY, float chance) {
    BehaviourSettings settings;
    settings.rangeX = {minX, maxX};
    settings.rangeY = {minY, maxY};
    settings.chance = chance;
    settings.Init();
    return settings;
}

TEST(BehaviourSettingsTest, InitDerivesThousandths) {
    const BehaviourSettings settings = Ranged(0.5f, 2.25f, -1.0f, 0.0019f, 0.25f);
    EXPECT_EQ(settings.rangeXFixed, FixInt2(500, 2250));
    // Thousandths are cut off, not rounded: 0.0019 gives 1.9 and is stored as 1.
    EXPECT_EQ(settings.rangeYFixed, FixInt2(-1000, 1));
    EXPECT_EQ(settings.chanceFixed, 250);
}

TEST(BehaviourSettingsTest, RangesAreInclusiveAndFailuresDrawNothing) {
    const BehaviourSettings settings = Ranged(1.0f, 3.0f, 0.0f, 2.0f, 1.0f);
    struct Case {
        int32_t dx, dy;
        bool passes;
    };
    // Offsets are in thousandths, so 1000 and 3000 are the edges of the range 1 to 3 and still
    // pass, while 999 and 3001 fail.
    const Case cases[] = {{1000, 0, true},  {3000, 2000, true}, {999, 0, false},
                          {3001, 0, false}, {2000, -1, false},  {2000, 2001, false}};
    FixedMath::InitRandom(7);
    for (const Case& c : cases) {
        const int32_t before = FixedMath::get_randomIntCalls();
        EXPECT_EQ(settings.TestFixed(c.dx, c.dy), c.passes) << c.dx << "," << c.dy;
        // Chance 1 passes every draw; a range failure draws nothing.
        EXPECT_EQ(FixedMath::get_randomIntCalls() - before, c.passes ? 1 : 0);
    }
    const struct {
        float dx, dy;
        bool inside;
    } floats[] = {{1.0f, 0.0f, true},   {3.0f, 2.0f, true},
                  {0.99f, 0.0f, false}, {3.01f, 0.0f, false},
                  {2.0f, 2.01f, false}, {std::numeric_limits<float>::quiet_NaN(), 1.0f, false}};
    for (const auto& c : floats) {
        const int32_t before = FixedMath::get_randomRangeCalls();
        // The result is ignored on purpose, since the float test can fail by its draw even at
        // chance 1. Whether a draw happened tells if the offsets were in range. NaN fails every
        // comparison and so counts as outside.
        settings.TestFloat(c.dx, c.dy);
        EXPECT_EQ(FixedMath::get_randomRangeCalls() - before, c.inside ? 1 : 0) << c.dx << "," << c.dy;
    }
}

TEST(BehaviourSettingsTest, TheFixedTestPassesDrawsBelowTheChance) {
    // Chance 0.25: the test passes exactly when the draw (0..999) is below 250.
    const BehaviourSettings settings = Ranged(0.0f, 1.0f, 0.0f, 1.0f, 0.25f);
    int32_t passed = 0;
    for (int32_t seed = 0; seed < 200; ++seed) {
        FixedMath::InitRandom(seed);
        const int32_t draw = FixedMath::RandomInt(0, FixedMath::Scale);
        // Seeding again with the same value makes TestFixed receive the very draw that was just
        // read, so its result can be compared with it.
        FixedMath::InitRandom(seed);
        const bool result = settings.TestFixed(0, 0);
        EXPECT_EQ(result, draw < 250) << "seed " << seed << " drew " << draw;
        passed += result ? 1 : 0;
    }
    // Both outcomes must occur among the 200 seeds, or the comparison above would have tested only
    // one side.
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, 200);
}

// The float draw is rounded to hundredths and can come out as exactly 1, which is not below a
// chance of 1. The fixed test has no such gap, as its draws end at 999 and chance 1 is 1000.
TEST(BehaviourSettingsTest, TheFloatTestFailsADrawRoundedToOneEvenAtChanceOne) {
    const BehaviourSettings settings = Ranged(0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    FixedMath::InitRandom(42);
    int32_t index = -1;
    for (int32_t i = 0; i < 5000 && index < 0; ++i) {
        if (FixedMath::RandomRange(0.0f, 1.0f) == 1.0f) {
            index = i;
        }
    }
    ASSERT_GE(index, 0) << "no draw rounded to 1.00";
    // Replays the sequence from the start. Each TestFloat in range takes one draw, so the call
    // after `index` passing ones meets the draw of 1.
    FixedMath::InitRandom(42);
    for (int32_t i = 0; i < index; ++i) {
        EXPECT_TRUE(settings.TestFloat(0.5f, 0.5f)) << "draw " << i;
    }
    EXPECT_FALSE(settings.TestFloat(0.5f, 0.5f));
}

class BehaviourTuningTest : public UnitTest {};

TEST_F(BehaviourTuningTest, SavedChancesComeBackOnReset) {
    constexpr int32_t approach = static_cast<int32_t>(BehaviourType::ApproachPlayer);
    Build([](const testkit::ObjectTree& t) {
        BehaviourController& unit = *t["Grunt"]->GetComponent<BehaviourController>();
        // Two entries named "approach": the first (chance 1) counts everywhere.
        unit.baseSettings.push_back(Settings("approach", 0.5f));
        unit.stepSettings.resize(1);
        unit.stepSettings[0].name = "approach";
        unit.stepSettings[0].chance = 0.6f;
        unit.definitions = {{approach, "approach"}};
    });
    ASSERT_EQ(grunt->behaviours.size(), 1u);
    // Saved from the first entry of that name, with chance 1, and not from the later one with 0.5.
    EXPECT_FLOAT_EQ(grunt->behaviours[0]->savedChance, 1.0f);

    grunt->SetChanceByName("approach", 0.35f);
    EXPECT_EQ(grunt->baseSettings[1].chanceFixed, 350);
    EXPECT_FLOAT_EQ(grunt->baseSettings[2].chance, 0.5f);
    EXPECT_EQ(grunt->stepSettings[0].chanceFixed, 350);
    grunt->ResetState();
    EXPECT_FLOAT_EQ(grunt->baseSettings[1].chance, 1.0f);
    EXPECT_EQ(grunt->baseSettings[1].chanceFixed, 1000);
    // The step entry was tuned by the same call but keeps 350, so a reset does not undo all of the
    // tuning.
    EXPECT_EQ(grunt->stepSettings[0].chanceFixed, 350) << "only base entries are restored";
}

TEST_F(BehaviourTuningTest, ABehaviourWithoutABaseEntryKeepsNothingToRestore) {
    Build([](const testkit::ObjectTree& t) {
        t["Grunt"]->GetComponent<BehaviourController>()->definitions = {
            {static_cast<int32_t>(BehaviourType::Idle), "rest"}};
    });
    EXPECT_FLOAT_EQ(grunt->behaviours[0]->savedChance, 0.0f);
    grunt->ResetState();
    // The saved chance of 0 must not be written back: with no base entry named "rest", both
    // entries keep their chance of 1.
    EXPECT_FLOAT_EQ(grunt->baseSettings[0].chance, 1.0f);
    EXPECT_FLOAT_EQ(grunt->baseSettings[1].chance, 1.0f);
}

TEST(ActionTableTest, LookupsTakeTheFirstEntry) {
    ActionTable table;
    EXPECT_EQ(table.groundMode, 2);
    ActionTableEntry first;
    first.name = "wait";
    first.text = "A,B";
    ActionTableEntry second = first;
    second.text = "C";
    second.seconds = 2.0f;
    table.entries = {first, second};
    EXPECT_EQ(table.GetText("wait"), "A,B");
    // The first entry keeps the default of 10 seconds; a result of 2 would mean the second had
    // been read.
    EXPECT_FLOAT_EQ(table.GetSeconds("wait"), 10.0f);
    EXPECT_EQ(table.GetText("other"), "");
    EXPECT_FLOAT_EQ(table.GetSeconds("other"), 0.0f);
    EXPECT_FALSE(table.TryInvoke("other", {}, {}));
    // An unknown name returns false before the objects are looked at, but a known one needs them,
    // and empty references throw.
    EXPECT_THROW(table.TryInvoke("wait", {}, {}), engine::NullReferenceError);
    EXPECT_TRUE(EntranceSettings().once);
}

}  // namespace
}  // namespace game
