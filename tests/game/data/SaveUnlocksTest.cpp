// Unlock lists, name lists, keyed texts and checkpoints of the open save document.
#include "game/data/SaveManager.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "tests/game/data/SaveTestKit.h"

namespace game::test {
namespace {

// Drives the unlock lists, name lists, keyed texts and checkpoints of a new game in slot 1 and
// checks them in two ways. Entry shows the raw JSON an action left in the open document, and
// WritesOf shows how many times the slot's file was replaced. Tests take a count before acting and
// compare differences, so each case also fixes which calls save at once and which change only
// memory. The unlockables and the start name come from the scene that SaveTest builds.
class SaveUnlocksTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        save->SetCurrentSlotAndSave(1);
        save->NewGame(1);
    }

    // Compares an entry as JSON text, so order, duplicates and quoting are checked together. It
    // reads through the document, so a slot must be open.
    std::string Entry(std::string_view key) { return save->document->Get(key)->ToString(); }
};

TEST_F(SaveUnlocksTest, UnlockingAnUnlockedModeChangesAndWritesNothing) {
    const int32_t before = WritesOf("slot1");
    // A new game already has mode 0, so even with both flags set the call adds no announcement and
    // no write.
    save->UnlockMode(0, true, true);
    EXPECT_EQ(WritesOf("slot1"), before);
    EXPECT_FALSE(save->HasNewUnlockedMode());
    EXPECT_EQ(save->GetFirstNewUnlockedMode(), SaveManager::kCurrentMode);

    save->UnlockMode(2, true, true);
    EXPECT_EQ(WritesOf("slot1"), before + 1);
    // Modes are stored by name in the order they were unlocked: 0 is "Normal", 2 is "Extreme".
    EXPECT_EQ(Entry("unlockedModes"), R"(["Normal","Extreme"])");
    EXPECT_TRUE(save->IsModeUnlocked(2));
    EXPECT_FALSE(save->IsModeUnlocked(1));
    EXPECT_EQ(save->GetFirstNewUnlockedMode(), 2);
    save->RemoveNewUnlockedMode(2);
    EXPECT_FALSE(save->HasNewUnlockedMode());
    // Removing the announcement saves as well: one write for the unlock and one for the removal
    // make before + 2.
    EXPECT_EQ(WritesOf("slot1"), before + 2);

    // With both flags false the mode is unlocked in memory only: no announcement and no third
    // write.
    save->UnlockMode(1, false, false);
    EXPECT_TRUE(save->IsModeUnlocked(1));
    EXPECT_EQ(Entry("newUnlockedModes"), "[]");
    EXPECT_EQ(WritesOf("slot1"), before + 2);
}

TEST_F(SaveUnlocksTest, AnAnnouncementNamingNoModeIsSkippedAndRemoved) {
    // Neither "Bogus" nor the number, which is too large for 32 bits, names a mode. "Hard" between
    // them is mode 1.
    save->document->Set("newUnlockedModes", JsonNode::Parse(R"(["Bogus","Hard","99999999999"])"));
    EXPECT_TRUE(save->HasNewUnlockedMode());
    EXPECT_EQ(save->GetFirstNewUnlockedMode(), 1);
    // The query itself drops unusable names, but only up to the first usable one, so the number
    // behind "Hard" is still there.
    EXPECT_EQ(Entry("newUnlockedModes"), R"(["Hard","99999999999"])");
    save->RemoveNewUnlockedMode(1);
    EXPECT_EQ(save->GetFirstNewUnlockedMode(), SaveManager::kCurrentMode);
    EXPECT_EQ(Entry("newUnlockedModes"), "[]");
    // One warning for each dropped name: "Bogus" in the first query, the number in the second.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Warning, "SaveManager::GetFirstNewUnlockedMode: \""),
              2);
}

TEST_F(SaveUnlocksTest, PendingNamesKeepDuplicatesAndRemovalTakesTheFirstAndSaves) {
    EXPECT_FALSE(save->HasPendingName());
    EXPECT_EQ(save->GetFirstPendingName(), "");
    save->AddPendingName("rogue");
    save->AddPendingName("mage");
    save->AddPendingName("rogue");
    EXPECT_EQ(Entry("pendingNames"), R"(["rogue","mage","rogue"])");
    // The count is taken after the three additions, so this test does not fix whether adding a
    // name writes.
    const int32_t before = WritesOf("slot1");
    save->RemovePendingName("rogue");
    EXPECT_EQ(Entry("pendingNames"), R"(["mage","rogue"])");
    EXPECT_EQ(save->GetFirstPendingName(), "mage");
    save->RemovePendingName("nobody");
    // Both removals write, even the one for "nobody", which leaves the list as it was.
    EXPECT_EQ(WritesOf("slot1"), before + 2);
    EXPECT_EQ(Entry("pendingNames"), R"(["mage","rogue"])");
}

TEST_F(SaveUnlocksTest, UnlockAllAnswersWithNoDocumentOpenExceptForUnlockedNames) {
    database->unlockAll = true;
    save->UnloadSlot();
    // The unlockAll switch is answered before the document is needed, so a closed slot does not
    // matter here.
    EXPECT_TRUE(save->IsModeUnlocked(2));
    EXPECT_TRUE(save->IsNameMarked("rogue"));
    EXPECT_FALSE(save->IsNameUnlocked("rogue"));
    database->unlockAll = false;
    // With the switch off and no document, even the mode every new game starts with reads as
    // locked.
    EXPECT_FALSE(save->IsModeUnlocked(0));
    EXPECT_FALSE(save->IsNameMarked("rogue"));
    // This query has no answer without a document and throws instead of returning false.
    EXPECT_THROW(save->HasNewUnlockedMode(), engine::NullReferenceError);
}

TEST_F(SaveUnlocksTest, ANameThatNeedsNoUnlockingCountsAsUnlockedButIsNeverStored) {
    const int32_t before = WritesOf("slot1");
    EXPECT_TRUE(save->IsNameUnlocked("free"));
    // A name the database does not list is treated like one that needs no unlocking.
    EXPECT_TRUE(save->IsNameUnlocked("unknown"));
    save->AddUnlockedName("free", true);
    EXPECT_EQ(WritesOf("slot1"), before);
    EXPECT_FALSE(save->IsNameUnlocked("rogue"));
    save->AddUnlockedName("rogue", true);
    save->AddUnlockedName("rogue", true);
    EXPECT_TRUE(save->IsNameUnlocked("rogue"));
    // "hero" is present from the new game as the start name. The second "rogue" adds no entry and
    // no write.
    EXPECT_EQ(save->GetUnlockedNames(), (std::vector<std::string>{"hero", "rogue"}));
    EXPECT_EQ(WritesOf("slot1"), before + 1);
}

TEST_F(SaveUnlocksTest, MarkedNamesAreASetSavedWhenAsked) {
    EXPECT_FALSE(save->IsNameMarked("rogue"));
    EXPECT_FALSE(save->HasMarkedNames());
    const int32_t before = WritesOf("slot1");
    save->AddMarkedName("rogue", false);
    save->AddMarkedName("rogue", true);
    save->AddMarkedName("free", true);
    EXPECT_EQ(Entry("markedNames"), R"(["rogue","free"])");
    EXPECT_TRUE(save->IsNameMarked("free"));
    EXPECT_TRUE(save->HasMarkedNames());
    // Three calls give one write: the first does not ask for it, the second finds the mark already
    // present, and only "free" is both new and saved.
    EXPECT_EQ(WritesOf("slot1"), before + 1);
}

TEST_F(SaveUnlocksTest, RecordingANameTwiceReportsOneAchievementAndSavesOnce) {
    const int32_t before = WritesOf("slot1");
    EXPECT_FALSE(save->IsNameRecorded("gem"));
    save->AddRecordedName("gem");
    save->AddRecordedName("gem");
    EXPECT_TRUE(save->IsNameRecorded("gem"));
    // The achievement id is "collect_" followed by the name, reported only on the first recording.
    EXPECT_EQ(social->achievements, std::vector<std::string>{"collect_gem"});
    EXPECT_EQ(WritesOf("slot1"), before + 1);
}

TEST_F(SaveUnlocksTest, TheSelectedCharacterAndKeyedTexts) {
    EXPECT_FALSE(save->HasSelectedCharacterName());
    EXPECT_EQ(save->GetSelectedCharacterName(), "");
    const int32_t before = WritesOf("slot1");
    save->SetSelectedCharacterName("rogue", false);
    save->SetSavedName2("mage");
    save->SetSavedString("f1", "night");
    EXPECT_EQ(WritesOf("slot1"), before);
    // Unlike the list additions, setting the same value again with the flag still writes.
    save->SetSelectedCharacterName("rogue", true);
    EXPECT_EQ(WritesOf("slot1"), before + 1);
    save->SetSavedString2("counter", "3");
    save->SetSavedString2("counter", "4");
    // SetSavedString2 saves on every call, so its two calls raise the count from before + 1 to
    // before + 3.
    EXPECT_EQ(WritesOf("slot1"), before + 3);
    EXPECT_TRUE(save->HasSelectedCharacterName());
    EXPECT_EQ(save->GetSelectedCharacterName(), "rogue");
    EXPECT_EQ(save->GetSavedName2(), "mage");
    EXPECT_EQ(save->GetSavedString("f1"), "night");
    EXPECT_EQ(save->GetSavedString("f2"), "");
    EXPECT_EQ(save->GetSavedString2("counter"), "4");
    EXPECT_EQ(save->GetSavedString2("other"), "");
    EXPECT_EQ(Entry("countByKey"), R"({"counter":"4"})");
}

TEST_F(SaveUnlocksTest, ACheckpointReadsBackAsStored) {
    EXPECT_EQ(save->GetSavedPlacement("f1"), std::nullopt);
    // Removing a checkpoint that was never stored must do nothing rather than throw.
    save->RemoveSavedPlacement("f1");
    const PlacementRecord stored{{1.5f, -2.25f, 10.125f}, "gate", "night"};
    save->SetSavedPlacement("f1", stored);
    // Coordinates are stored as texts with three decimals, and the checkpoint's name goes under
    // "markerName".
    EXPECT_EQ(
        Entry("checkpoints"),
        R"({"f1":{"posX":"1.500","posY":"-2.250","posZ":"10.125","markerName":"gate","variantName":"night"}})");
    const std::optional<PlacementRecord> read = save->GetSavedPlacement("f1");
    ASSERT_TRUE(read.has_value());
    // Exact comparison works because these coordinates need at most three decimals and are exact
    // in binary.
    EXPECT_EQ(read->position, stored.position);
    EXPECT_EQ(read->checkpointName, "gate");
    EXPECT_EQ(read->variantName, "night");
    EXPECT_EQ(save->GetSavedPlacement("f2"), std::nullopt);
    save->SetSavedPlacement("f1", {{0.0f, 0.0f, 0.0f}, "start", ""});
    EXPECT_EQ(save->GetSavedPlacement("f1")->checkpointName, "start");
    save->RemoveSavedPlacement("f1");
    EXPECT_EQ(save->GetSavedPlacement("f1"), std::nullopt);
    save->UnloadSlot();
    // Without an open document the lookup answers "none" instead of throwing.
    EXPECT_EQ(save->GetSavedPlacement("f1"), std::nullopt);
}

}  // namespace
}  // namespace game::test
