// Level results and progress counters of the open save document: scores, completion, the last-played
// record, currency from the last level of a group, the mode, total time and the tip counter.
#include "game/data/SaveManager.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "tests/game/data/SaveTestKit.h"
#include "tests/support/InEveryLocale.h"

namespace game::test {
namespace {

// Records level results and counters in an open slot and checks the JSON texts they become. Most
// checks read the document in memory; those that load the slot again show what has already been
// saved. A score is ten times the meter score, less the seconds, 20 per death and the damage
// taken, and a best score is kept per level and mode. The mode index therefore decides which entry
// a result goes to.
class SaveResultsTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // Creates the slot's file, which NewGame needs: opening a slot without one throws.
        save->SetCurrentSlotAndSave(1);
        save->NewGame(1);
    }

    std::string ModeEntry(std::string_view level, std::string_view mode) {
        return save->document->Get("levelResults")->Get(level)->Get(mode)->ToString();
    }
};

TEST_F(SaveResultsTest, AFirstResultBelowZeroStoresZeroAndTheLastPlayedRecord) {
    save->SetCurrentLevel("f1");
    // Making a level current already creates its empty entry for the current mode.
    EXPECT_EQ(ModeEntry("f1", "Normal"), "{}");
    const LevelResult result{"f1", 30.0f, 1.0f, 0, 5.0f};
    // 10 x 1 - 30 - 5 = -25. The computed score may be negative; the floor of zero applies when it
    // is stored, and the level still counts as completed.
    EXPECT_EQ(SaveManager::ComputeLevelScore(result), -25.0f);
    save->RecordLevelResult(result);
    EXPECT_EQ(ModeEntry("f1", "Normal"), R"({"bestScore":"0.00","completed":"true"})");
    EXPECT_EQ(
        save->document->Get("levelResults")->Get("lastPlayed")->ToString(),
        R"({"levelName":"f1","seconds":"30.00","meterScore":"1.00","deaths":"0","damageTaken":"5.00"})");
    EXPECT_TRUE(save->IsLevelCompleted("f1"));
    EXPECT_EQ(save->GetLastPlayedLevelName(), "f1");
}

TEST_F(SaveResultsTest, AHigherResultReplacesTheBestAndALowerOneOnlyTheLastPlayedRecord) {
    save->RecordLevelResult({"f1", 10.0f, 12.5f, 1, 2.25f});  // 125 - 10 - 20 - 2.25
    EXPECT_EQ(ModeEntry("f1", "Normal"), R"({"bestScore":"92.75","completed":"true"})");
    // Moves the last-played record to another level, so that finding "f1" in it below proves the
    // lower result was recorded there.
    save->RecordLevelResult({"c1", 5.0f, 1.0f, 0, 0.0f});
    // 90 - 50 - 2 x 20 = 0, below the best of 92.75.
    save->RecordLevelResult({"f1", 50.0f, 9.0f, 2, 0.0f});  // 0
    EXPECT_EQ(ModeEntry("f1", "Normal"), R"({"bestScore":"92.75","completed":"true"})");
    const LevelResult last = save->GetLastResult();
    EXPECT_EQ(last.levelName, "f1");
    EXPECT_EQ(last.seconds, 50.0f);
    EXPECT_EQ(last.meterScore, 9.0f);
    EXPECT_EQ(last.deaths, 2);
    EXPECT_EQ(last.damageTaken, 0.0f);
    save->RecordLevelResult({"f1", 1.0f, 20.0f, 0, 0.5f});  // 198.5
    EXPECT_EQ(ModeEntry("f1", "Normal"), R"({"bestScore":"198.50","completed":"true"})");
}

TEST_F(SaveResultsTest, TheResultsScreenScoreIsTheStoredScore) {
    save->RecordLevelResult({"c1", 60.0f, 100.0f, 3, 1.0f});
    // The score is worked out again from the last-played record, whose numbers are stored with two
    // decimals, and must still equal the best score.
    const float shown = SaveManager::ComputeLevelScore(save->GetLastResult());
    EXPECT_EQ(shown, 879.0f);  // 1000 - 60 - 20 x 3 deaths - 1 damage
    EXPECT_EQ(save->document->Get("levelResults")->Get("c1")->Get("Normal")->Get("bestScore")->get_AsFloat(),
              shown);
}

TEST_F(SaveResultsTest, TheLastLevelOfAGroupGivesOneCurrencyPointOncePerMode) {
    // "f1" is not the last level of its group, so it gives nothing.
    save->RecordLevelResult({"f1", 1.0f, 1.0f, 0, 0.0f});
    EXPECT_FALSE(save->HasCurrency());
    const int32_t before = WritesOf("slot1");
    save->SetCurrentLevel("f2");
    save->RecordLevelResult({"f2", 1.0f, 1.0f, 0, 0.0f});
    EXPECT_EQ(save->document->Get("currency")->get_Value(), "1");
    // Awarding the point is the one write here. Neither SetCurrentLevel nor the completion itself
    // saves, so the completion stays in memory until the next save.
    EXPECT_EQ(WritesOf("slot1"), before + 1);
    // The point is saved before the completion is recorded.
    EXPECT_EQ(save->LoadDocument(1)->Get("currency")->get_Value(), "1");
    EXPECT_EQ(save->LoadDocument(1)->Get("levelResults")->Get("f2")->Get("Normal")->ToString(), "{}");

    save->RecordLevelResult({"f2", 1.0f, 1.0f, 0, 0.0f});
    EXPECT_EQ(save->document->Get("currency")->get_Value(), "1");
    // Completion is kept per mode, so "f2" gives a point again in mode 1. "c1" also ends its
    // group, which makes 1 + 1 + 1 = 3.
    save->SetModeIndex(1);
    save->RecordLevelResult({"f2", 1.0f, 1.0f, 0, 0.0f});
    save->RecordLevelResult({"c1", 1.0f, 1.0f, 0, 0.0f});
    EXPECT_EQ(save->document->Get("currency")->get_Value(), "3");
    EXPECT_TRUE(save->HasCurrency());
    EXPECT_FALSE(scene.levels->IsLastLevelOfGroup(""));
}

TEST_F(SaveResultsTest, CurrencyNeverFallsBelowZeroAndEveryChangeIsSaved) {
    EXPECT_FALSE(save->HasCurrency());
    save->AddCurrency(3);
    // 3 - 5 would be -2; the balance stops at 0.
    save->AddCurrency(-5);
    EXPECT_EQ(save->document->Get("currency")->get_Value(), "0");
    EXPECT_FALSE(save->HasCurrency());
    EXPECT_EQ(save->LoadDocument(1)->Get("currency")->get_Value(), "0");
}

TEST_F(SaveResultsTest, TheCurrentModeOfTheQueriesFollowsTheModeIndex) {
    save->SetCurrentLevel("f1");
    EXPECT_EQ(save->GetCurrentLevel(), "f1");
    EXPECT_TRUE(save->HasLevelResult("f1", SaveManager::kCurrentMode));
    save->SetModeIndex(2);
    EXPECT_EQ(save->GetModeIndex(), 2);
    // kCurrentMode is resolved at the time of the call: the query that was true in mode 0 is false
    // in mode 2, while mode 0 asked for by number still has its entry.
    EXPECT_FALSE(save->HasLevelResult("f1", SaveManager::kCurrentMode));
    EXPECT_TRUE(save->HasLevelResult("f1", 0));
    EXPECT_FALSE(save->IsLevelCompleted("f1"));
    save->EnsureLevelResultEntry("f1", SaveManager::kCurrentMode);
    EXPECT_EQ(ModeEntry("f1", "Extreme"), "{}");
    EXPECT_FALSE(save->HasLevelResult("c1", 0));
}

TEST_F(SaveResultsTest, CountersOfTheDocumentAndTheClosedSlotAnswers) {
    EXPECT_EQ(save->GetTotalTime(), 0.0f);
    save->AddToTotalTime(1.25f);
    save->AddToTotalTime(0.5f);
    EXPECT_EQ(save->document->Get("totalTime")->get_Value(), "1.750");
    EXPECT_EQ(save->GetTotalTime(), 1.75f);
    save->SetTipCounter(4);
    EXPECT_EQ(save->GetTipCounter(), 4);
    // GetSlotTotalTime reads the saved slot, so the document is saved first.
    save->Save();
    EXPECT_EQ(save->GetSlotTotalTime(1), 1.75f);

    // A missing last-played record reads as zeros and is then present.
    const LevelResult none = save->GetLastResult();
    EXPECT_EQ(none.levelName, "");
    EXPECT_EQ(none.deaths, 0);
    // Four entries are added by the read, one fewer than the five a recorded result has.
    EXPECT_EQ(save->document->Get("levelResults")->Get("lastPlayed")->get_Count(), 4);

    save->UnloadSlot();
    // With no document open the plain queries give empty answers, while reading the mode or
    // recording a result throws.
    EXPECT_EQ(save->GetCurrentLevel(), "");
    EXPECT_EQ(save->GetTotalTime(), 0.0f);
    EXPECT_FALSE(save->HasLevelResult("f1", 0));
    EXPECT_FALSE(save->IsLevelCompleted("f1"));
    EXPECT_THROW(save->GetModeIndex(), engine::NullReferenceError);
    EXPECT_THROW(save->RecordLevelResult({"f1", 1.0f, 1.0f, 0, 0.0f}), engine::NullReferenceError);
}

TEST_F(SaveResultsTest, AnEntryOfTheWrongKindInAFileIsAClearErrorNotACrash) {
    // The kinds are swapped: a text where the results object belongs and an object where the level
    // name belongs.
    WriteSlot(2, R"({"levelResults":"x","currentLevel":{}})");
    save->UnloadSlot();
    save->NewGame(2);
    // Set after opening, because NewGame itself adds the start name to this list.
    save->document->Set("unlockedNames", JsonObject::New());
    // Reading a text from the wrong kind gives an empty one; calls that have to look inside or add
    // to the entry throw.
    EXPECT_EQ(save->GetCurrentLevel(), "");
    EXPECT_EQ(save->GetLastPlayedLevelName(), "");
    EXPECT_THROW(save->IsLevelCompleted("f1"), engine::NullReferenceError);
    EXPECT_THROW(save->SetCurrentLevel("f1"), engine::NullReferenceError);
    EXPECT_THROW(save->GetUnlockedNames(), engine::NullReferenceError);
}

TEST_F(SaveResultsTest, ResultTextsDoNotFollowTheLocale) {
    testkit::InEveryLocale([this](const char* locale) {
        SCOPED_TRACE(locale);
        save->RecordLevelResult({"f1", 12.5f, 3.25f, 1, 0.5f});
        save->AddToTotalTime(0.125f);
        EXPECT_EQ(
            save->document->Get("levelResults")->Get("lastPlayed")->ToString(),
            R"({"levelName":"f1","seconds":"12.50","meterScore":"3.25","deaths":"1","damageTaken":"0.50"})");
        EXPECT_EQ(save->GetLastResult().meterScore, 3.25f);
        save->SetSavedPlacement("f1", {{1.5f, -2.25f, 0.125f}, "gate", "night"});
        EXPECT_EQ(save->document->Get("checkpoints")->Get("f1")->Get("posY")->get_Value(), "-2.250");
        EXPECT_EQ(save->GetSavedPlacement("f1")->position.y, -2.25f);
    });
    // Each pass adds 0.125 to the same document, so 0.250 also says that the body ran for two
    // locales. Another locale would change this number.
    EXPECT_EQ(save->document->Get("totalTime")->get_Value(), "0.250");
}

}  // namespace
}  // namespace game::test
