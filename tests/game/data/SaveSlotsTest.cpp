// Save slots: the fresh document, opening and its stamp, cloud copies, deleting, unreadable slot files
// and failed writes.
#include "game/data/SaveManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/base/Exception.h"
#include "engine/system/Debug.h"
#include "tests/game/data/SaveTestKit.h"

namespace game::test {
namespace {

using SaveSlotsTest = SaveTest;

// The slot files and the files kept beside them, by name.
std::vector<std::string> SlotFilesIn(const std::string& folder) {
    // Matches "slot" anywhere in the name, so copies set aside and leftovers of a write are listed
    // too, while prefs.json is not. The result is sorted because a directory is iterated in no
    // fixed order.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find("slot") != std::string::npos) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SaveSlotsTest, SavingWithoutACurrentSlotWritesNothing) {
    save->Save();
    // Slot -1 means that none is current; this is the name a save without that check would write
    // to.
    EXPECT_EQ(WritesOf("slot-1"), 0);
    EXPECT_FALSE(engine::File::Exists(SlotPath(-1)));
    EXPECT_EQ(save->document, nullptr);
}

TEST_F(SaveSlotsTest, AFreshDocumentHoldsModeZeroASpareSectionAndNoResultsInThatOrder) {
    // With no document open this writes a fresh one, in a single write. The text is compared
    // whole, so the order of its keys counts as well.
    save->SetCurrentSlotAndSave(2);
    EXPECT_EQ(SlotText(2), R"({"unlockedModes":["Normal"],"spareSection":{},"levelResults":{}})");
    EXPECT_EQ(WritesOf("slot2"), 1);
    EXPECT_TRUE(SaveManager::SlotExists(2));
    EXPECT_FALSE(SaveManager::SlotExists(3));
}

TEST_F(SaveSlotsTest, OpeningStampsTheLocalTimeEveryTimeAndUnlocksTheStartName) {
    world().get_clock().set_UnixMicros(1'700'000'000'000'000);  // 2023-11-14 22:13:20 UTC
    // Two hours ahead of UTC, 22:13:20 becomes 00:13:20 on the next day, so the date has to follow
    // the offset too.
    world().get_clock().set_LocalOffsetMinutes(120);
    save->SetCurrentSlotAndSave(1);
    save->NewGame(1);
    // NewGame stamps the document in memory; the timestamp query reads the saved slot.
    save->Save();
    EXPECT_EQ(save->GetSlotTimestamp(1), "11/15/2023 00:13:20");
    EXPECT_EQ(save->GetUnlockedNames(), std::vector<std::string>{"hero"});

    // 95 seconds in microseconds: 00:13:20 becomes 00:14:55.
    world().get_clock().Advance(95'000'000);
    save->NewGame(1);
    save->Save();
    EXPECT_EQ(save->GetSlotTimestamp(1), "11/15/2023 00:14:55");
    // Opening again does not add the start name a second time.
    EXPECT_EQ(save->GetUnlockedNames(), std::vector<std::string>{"hero"});
    EXPECT_EQ(save->currentSlot, 1);

    save->UnloadSlot();
    EXPECT_EQ(save->currentSlot, -1);
    EXPECT_EQ(save->document, nullptr);
    EXPECT_EQ(save->GetSlotTimestamp(1), "11/15/2023 00:14:55");
}

TEST_F(SaveSlotsTest, OpeningAMissingSlotFailsAndKeepsTheSlotThatWasOpen) {
    save->SetCurrentSlotAndSave(1);
    save->NewGame(1);
    save->SetCurrentLevel("f1");
    // The open fails before anything is replaced, so the save below still goes to slot 1 and no
    // file for slot 7 appears.
    EXPECT_THROW(save->NewGame(7), engine::FileNotFoundError);
    EXPECT_EQ(save->currentSlot, 1);
    EXPECT_EQ(save->GetCurrentLevel(), "f1");
    save->Save();
    EXPECT_FALSE(engine::File::Exists(SlotPath(7)));
}

TEST_F(SaveSlotsTest, MakingAnotherSlotCurrentWithADocumentOpenIsFlaggedInDevelopmentBuilds) {
    save->SetCurrentSlotAndSave(1);
    save->NewGame(1);
    save->SetCurrentLevel("f2");
    // A development build throws. Otherwise the open document is written to the new slot, so slot
    // 4 receives the "f2" set while slot 1 was open.
    if constexpr (engine::Debug::get_isDebugBuild()) {
        EXPECT_THROW(save->SetCurrentSlotAndSave(4), std::logic_error);
    } else {
        save->SetCurrentSlotAndSave(4);
        EXPECT_EQ(save->LoadDocument(4)->Get("currentLevel")->get_Value(), "f2");
    }
}

TEST_F(SaveSlotsTest, WithCloudStorageTheCloudAnswersAndANonEmptyCopyIsPreferred) {
    WriteSlot(3, R"({"currentLevel":"local"})");
    social->cloudOn = true;
    // The cloud holds nothing yet, so the slot counts as absent although loading falls back to the
    // file just below.
    EXPECT_FALSE(SaveManager::SlotExists(3));  // the file is not consulted
    EXPECT_EQ(save->LoadDocument(3)->Get("currentLevel")->get_Value(), "local");

    // A cloud copy is encrypted the same way as a slot file, under the key "slot" and the number.
    social->cloud["slot3"] = StringCipher().Encrypt(R"({"currentLevel":"cloudy"})", Password());
    EXPECT_TRUE(SaveManager::SlotExists(3));
    EXPECT_EQ(save->LoadDocument(3)->Get("currentLevel")->get_Value(), "cloudy");

    save->NewGame(3);
    save->Save();
    // Saving puts the identical encrypted text in both places, and deleting the slot clears both.
    EXPECT_EQ(social->cloud["slot3"], engine::File::ReadAllText(SlotPath(3)));
    SaveManager::DeleteSlot(3);
    EXPECT_FALSE(engine::File::Exists(SlotPath(3)));
    EXPECT_FALSE(SaveManager::SlotExists(3));
}

TEST_F(SaveSlotsTest, DeletingASlotRemovesItsFileAndAMissingOneIsFine) {
    EXPECT_NO_THROW(SaveManager::DeleteSlot(9));
    save->SetCurrentSlotAndSave(9);
    save->NewGame(9);
    SaveManager::DeleteSlot(9);
    EXPECT_FALSE(SaveManager::SlotExists(9));
    EXPECT_EQ(save->currentSlot, 9);  // the open document stays
    EXPECT_NE(save->document, nullptr);
}

TEST_F(SaveSlotsTest, AnUnreadableSlotOpensEmptyAfterItsFileIsKeptAside) {
    // One kind of damage: a label for the failure trace, the raw file content, and the words the
    // warning must give as the reason.
    struct Case {
        const char* what;
        std::string content;
        const char* problem;
    };
    const Case cases[] = {
        {"random text", "not a cipher text at all", "does not decrypt"},
        {"an empty file", "", "does not decrypt"},
        {"an array", StringCipher().Encrypt("[1]", Password()), "holds no JSON object"},
        {"a cut-off object", StringCipher().Encrypt("{", Password()), "does not parse"},
        {"unbalanced quotes", StringCipher().Encrypt(R"({"a":"b})", Password()), "does not parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::File::WriteAllText(SlotPath(4), c.content);
        EXPECT_NO_THROW(save->NewGame(4));
        EXPECT_EQ(save->GetCurrentLevel(), "");
        // The document is really empty: it lacks even the unlocked modes a fresh one starts with.
        EXPECT_TRUE(JsonNode::IsNull(save->document->Get("unlockedModes")));
        EXPECT_FALSE(engine::File::Exists(SlotPath(4)));
        ASSERT_TRUE(engine::File::Exists(SlotPath(4) + ".unreadable"));
        // The bad content is kept unchanged under the new name, which leaves the slot's own path
        // free for the save below.
        EXPECT_EQ(engine::File::ReadAllText(SlotPath(4) + ".unreadable"), c.content);
        const std::string warning =
            std::string("Warning: SaveManager::LoadDocument: slot 4 (\"") + SlotPath(4) + "\") " + c.problem;
        const std::vector<std::string> lines = TakeLog();
        // Finding the warning at position 0 makes this a test of how the line begins; what follows
        // the reason is left open.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&warning](const std::string& line) { return line.rfind(warning, 0) == 0; }),
                  1);
        save->Save();
        EXPECT_TRUE(engine::File::Exists(SlotPath(4)));
        // Removed because the next bad file would otherwise be kept under a numbered name,
        // ".unreadable.2", and the check for its content would read the old one.
        std::filesystem::remove(SlotPath(4) + ".unreadable");
        save->UnloadSlot();
    }
}

TEST_F(SaveSlotsTest, ListingAnUnreadableSlotRaisesNothingAndKeepsEachBadFile) {
    engine::File::WriteAllText(SlotPath(5), "garbage one");
    EXPECT_EQ(save->GetSlotTotalTime(5), 0.0f);
    // Encrypted correctly, but the text breaks off inside a string, so it fails at parsing where
    // the first file failed at decrypting.
    engine::File::WriteAllText(SlotPath(5), StringCipher().Encrypt(R"({"lastOpened":"x)", Password()));
    EXPECT_EQ(save->GetSlotTimestamp(5), std::nullopt);
    EXPECT_FALSE(SaveManager::SlotExists(5));
    // Each query moved the bad file it met out of the way, and the second got a number so as not
    // to overwrite the first.
    EXPECT_EQ(SlotFilesIn(folder.get_Path()),
              (std::vector<std::string>{"slot5.unreadable", "slot5.unreadable.2"}));
    EXPECT_EQ(engine::File::ReadAllText(SlotPath(5) + ".unreadable"), "garbage one");
    // SlotExists adds no third warning, as no slot file is left by then.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Warning, "SaveManager::LoadDocument: slot 5"), 2);
}

TEST_F(SaveSlotsTest, AnUnreadableCloudCopyLeavesTheFileAlone) {
    WriteSlot(6, R"({"currentLevel":"local"})");
    social->cloudOn = true;
    social->cloud["slot6"] = "garbage";
    // A cloud copy that exists but cannot be read gives an empty document; the readable file is
    // not used in its place, nor is it moved aside.
    EXPECT_EQ(save->LoadDocument(6)->get_Count(), 0);
    EXPECT_TRUE(engine::File::Exists(SlotPath(6)));
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Warning, "the cloud copy \"slot6\" does not decrypt"),
              1);
}

TEST_F(SaveSlotsTest, AWriteThatFailsBeforeTheRenameLeavesThePreviousSlotAndTheDocument) {
    save->SetCurrentSlotAndSave(5);
    save->NewGame(5);
    save->SetCurrentLevel("f1");
    save->Save();
    // Changed in memory only: the file still says "f1", which is how the checks below tell the two
    // apart.
    save->SetCurrentLevel("f2");
    failWrites = true;
    EXPECT_THROW(save->Save(), engine::IOError);
    failWrites = false;
    EXPECT_EQ(save->GetCurrentLevel(), "f2");
    EXPECT_EQ(save->LoadDocument(5)->Get("currentLevel")->get_Value(), "f1");
    // The failed write leaves no partial file beside the slot.
    EXPECT_EQ(SlotFilesIn(folder.get_Path()), std::vector<std::string>{"slot5"});
}

TEST_F(SaveSlotsTest, SlotCallsNeedTheSocialService) {
    social.reset();
    // The static pointer is cleared along with the fixture's reference, because the static slot
    // calls have no other way to the service.
    SocialService::Instance = nullptr;
    EXPECT_THROW(SaveManager::SlotExists(1), engine::NullReferenceError);
    EXPECT_THROW(save->LoadDocument(1), engine::NullReferenceError);
}

}  // namespace
}  // namespace game::test
