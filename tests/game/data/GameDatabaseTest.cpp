// The game database: the background read of its data file (present, missing, malformed, on the download
// platform), the loading-tip choice and the record lookups.
#include "game/data/GameDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/system/Application.h"
#include "game/core/FixedMath.h"
#include "game/core/MainThreadDispatcher.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::Ref;

// Points the streaming assets path at a temporary folder, so each test decides which data file the
// database finds.
class GameDatabaseTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Set before any Wake, since the database starts reading its file when it wakes.
        engine::Application::set_streamingAssetsPath(folder.get_Path());
    }

    void WriteData(const std::string& text) {
        engine::File::WriteAllText(folder / GameDatabase::kDataFileName, text);
    }

    // AddComponent wakes the component at once, so WriteData and the choice of platform must come
    // before this call.
    Ref<GameDatabase> Wake() {
        const Ref<engine::GameObject> holder = engine::GameObject::Create("Database");
        return holder->AddComponent<GameDatabase>();
    }

    // Pumps until the database says it has read its file (bounded; the read runs on a worker).
    void PumpUntilLoaded(const Ref<GameDatabase>& database) {
        // The result is handed over through the dispatcher, hence a Pump in every round. The bound
        // turns a read that does not end into a failed check instead of a hang.
        for (int i = 0; i < 2'000'000 && !database->loaded; ++i) {
            MainThreadDispatcher::Pump();
            std::this_thread::yield();
        }
        // A failed ASSERT returns from this helper alone; the test that called it goes on.
        ASSERT_TRUE(database->loaded);
    }

    engine::test::TempFolder folder;
};

TEST_F(GameDatabaseTest, TheDataFileIsReadInTheBackgroundAndItsTablesLookedUp) {
    WriteData(R"({"items": {"sword": {"power": "3"}}, "version": "7"})");
    const Ref<GameDatabase> database = Wake();
    EXPECT_EQ(GameDatabase::Instance, database);
    // No Pump has run since Wake, so even a worker that has already finished cannot have delivered
    // the data.
    EXPECT_THROW(database->GetTableObject("items"), engine::NullReferenceError);  // not read yet
    PumpUntilLoaded(database);
    ASSERT_TRUE(database->GetTableObject("items"));
    EXPECT_EQ(database->GetTableObject("items")->Get("sword")->Get("power")->get_AsInt(), 3);
    EXPECT_FALSE(database->GetTableObject("version"));  // a leaf, not an object
    EXPECT_FALSE(database->GetTableObject("missing"));
    EXPECT_EQ(database->data->get_Count(), 2);  // looking a table up adds nothing
}

// `loaded` says that the attempt is over, not that it succeeded. In all three cases it is true
// while `data` stays null, so callers must look at both.
TEST_F(GameDatabaseTest, AMissingOrMalformedFileStillEndsLoadedWithoutData) {
    const Ref<GameDatabase> missing = Wake();
    PumpUntilLoaded(missing);
    EXPECT_FALSE(missing->data);

    // The root object is closed and two braces are left over; text after the root makes the file
    // malformed.
    WriteData(R"({"items": {"sword": 1}}}})");
    const Ref<GameDatabase> malformed = Wake();
    PumpUntilLoaded(malformed);
    EXPECT_FALSE(malformed->data);
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Error, "GameDatabase::Load: \"" +
                                                                   (folder / GameDatabase::kDataFileName) +
                                                                   "\" cannot be read: FormatError"),
              1);

    WriteData("[1, 2]");  // not an object
    const Ref<GameDatabase> array = Wake();
    PumpUntilLoaded(array);
    EXPECT_FALSE(array->data);
}

TEST_F(GameDatabaseTest, OnTheDownloadPlatformTheFileIsReadBeforeWakingEnds) {
    WriteData(R"({"items": {}})");
    // Set before Wake, which picks how to read. No Pump runs in this test, so `loaded` can be true
    // just because the read ended within the wake-up.
    engine::Application::set_platform(engine::RuntimePlatform::AssetDownloadPlayer);
    const Ref<GameDatabase> database = Wake();
    EXPECT_TRUE(database->loaded);
    EXPECT_TRUE(database->GetTableObject("items"));
}

// GetTip tries the pinned tips first, then the ranges in list order, and the fallback names last.
TEST_F(GameDatabaseTest, TheLoadingTipIsPinnedRangedOrAFallbackDrawnFromTheGenerator) {
    const Ref<GameDatabase> database = Wake();
    PumpUntilLoaded(database);
    for (const char* name : {"pinned", "ranged", "seven", "fallback a", "fallback b"}) {
        database->tips.push_back({name, {}});
    }
    database->tipsByOrder = {{5, "pinned"}, {6, "no such tip"}};
    // The first range that fits and has names wins. 7 lies in 7-7 and in 1-10 and takes "seven"; 8
    // fits 1-10; 3 meets the empty 1-4 first and moves on to 1-10; 11 fits none.
    database->tipRanges = {{1, 4, {}}, {7, 7, {"seven"}}, {1, 10, {"ranged"}}};
    database->fallbackTipNames = {"fallback a", "fallback b"};

    FixedMath::InitRandom(1);
    EXPECT_EQ(database->GetTip(5)->name, "pinned");
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 0);  // a pinned tip draws nothing
    // Order 6 also lies in the range 1-10, but a pin to an unknown name gives null and does not
    // fall through to the ranges.
    EXPECT_EQ(database->GetTip(6), nullptr);        // a name without a record
    EXPECT_EQ(database->GetTip(7)->name, "seven");
    EXPECT_EQ(database->GetTip(8)->name, "ranged");
    EXPECT_EQ(database->GetTip(3)->name, "ranged");  // the empty range is passed over
    // One draw each for 7, 8 and 3: a range draws even when it holds a single name. Skipping that
    // draw would shift every later random result.
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 3);
    const std::string fallback = database->GetTip(11)->name;
    EXPECT_TRUE(fallback == "fallback a" || fallback == "fallback b");

    FixedMath::InitRandom(1);
    const std::string first = database->GetTip(11)->name;
    FixedMath::InitRandom(1);
    EXPECT_EQ(database->GetTip(11)->name, first);  // the same seed, the same tip

    // Without fallback names there is nothing to pick from, so this throws, unlike the unknown
    // pinned name, which gives null.
    database->fallbackTipNames.clear();
    EXPECT_THROW(database->GetTip(11), engine::IndexOutOfRangeError);
}

TEST_F(GameDatabaseTest, RecordLookupsAndTheirDefaults) {
    const Ref<GameDatabase> database = Wake();
    PumpUntilLoaded(database);
    // The second value says whether the entry is locked and the third is its cost. HasUnlockable
    // needs both a matching name and the locked flag.
    database->unlockables = {{"dash", false, 5.0f}, {"slam", true, 12.5f}};
    database->reportCodes = {{"boss", 3}};
    EXPECT_FALSE(database->HasUnlockable("dash"));  // listed but not locked
    EXPECT_TRUE(database->HasUnlockable("slam"));
    EXPECT_FALSE(database->HasUnlockable("none"));
    EXPECT_EQ(database->GetUnlockableCost("slam"), 12.5f);
    EXPECT_EQ(database->GetUnlockableCost("none"), 0.0f);
    // Overrides the records: slam costs nothing although its entry still says 12.5.
    database->unlockAll = true;
    EXPECT_EQ(database->GetUnlockableCost("slam"), 0.0f);
    EXPECT_EQ(database->GetRecord5Code("boss"), 3);
    EXPECT_EQ(database->GetRecord5Code("grunt"), GameDatabase::kNoReportCode);

    const Ref<engine::GameObject> grunt = engine::GameObject::Create("Grunt");
    const Ref<engine::GameObject> redGrunt = engine::GameObject::Create("RedGrunt");
    // Two records share one object, and the search must go on past the one without variants. The
    // other has a single variant, so the random pick has one possible result.
    database->spawnables = {{"plain", grunt, {}}, {"coloured", grunt, {redGrunt}}};
    EXPECT_EQ(database->GetRandomVariant(grunt), redGrunt);  // the record without variants is passed over
    EXPECT_FALSE(database->GetRandomVariant(redGrunt));
    EXPECT_EQ(database->FindRecord3("coloured")->variants.size(), 1u);
    EXPECT_EQ(database->FindCharacter("nobody"), nullptr);
}

}  // namespace
}  // namespace game
