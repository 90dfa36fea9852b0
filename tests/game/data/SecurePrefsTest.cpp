// Secure preferences over a preference store in a temporary folder.
#include "game/data/SecurePrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/Exception.h"
#include "engine/system/PlayerPrefs.h"
#include "game/data/StringCipher.h"
#include "tests/support/KillDuringSave.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

// Checks that preferences are stored under a hashed key with an encrypted value, and what reading
// gives when the key is missing, the password is wrong or the value is damaged. SetUp opens the
// static PlayerPrefs store on a temporary folder, and SecurePrefs then reads and writes through
// that store. Tests look below SecurePrefs in two ways: through PlayerPrefs directly and through
// the JSON file on disk. Opening the folder again stands for a restart of the game.
class SecurePrefsTest : public testing::Test {
protected:
    void SetUp() override { engine::PlayerPrefs::Open(folder.string()); }

    // Parses the file itself rather than asking PlayerPrefs, so it shows what reached the disk.
    nlohmann::json StoredEntries() const {
        std::ifstream in(folder / engine::PlayerPrefs::kFileName);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str())["entries"];
    }

    // Must stay declared before folder, which is built from it. Members are destroyed in reverse
    // order, so the directory also outlives the path.
    const engine::test::TempFolder temp;
    const std::filesystem::path folder = temp / "prefs";
};

TEST_F(SecurePrefsTest, AKeyNeverStored) {
    EXPECT_FALSE(SecurePrefs::HasKey("volume"));
    EXPECT_EQ(SecurePrefs::GetString("volume", "pw"), "");
    // The default is returned only when the key is absent. A stored value that cannot be read
    // gives the empty text instead.
    EXPECT_EQ(SecurePrefs::GetString("volume", "0.8", "pw"), "0.8");
}

TEST_F(SecurePrefsTest, AKillDuringASaveLeavesAWholeValueAndReopeningLeavesNoTemporary) {
    // Stores a whole value first, so a child killed before its first save still leaves something
    // valid to read.
    SecurePrefs::SetString("slot", engine::test::SavePayload(0), "pw");
    int32_t notWhole = 0;
    int32_t temporariesAfterReopen = 0;
    const engine::test::KillRun run = engine::test::KillWhileSaving(
        [](uint64_t generation) {
            SecurePrefs::SetString("slot", engine::test::SavePayload(generation), "pw");
        },
        [&] {
            // Reopening makes the store read the folder again after the kill, and only then are
            // leftover temporaries counted.
            engine::PlayerPrefs::Open(folder.string());
            notWhole += engine::test::IsSavePayload(SecurePrefs::GetString("slot", "pw")) ? 0 : 1;
            temporariesAfterReopen += engine::test::CountTemporaries(folder.string());
        });
    EXPECT_EQ(run.failedChildren, 0);
    // Without at least one kill the two zero counts below would prove nothing.
    EXPECT_GT(run.kills, 0);
    EXPECT_EQ(notWhole, 0);
    EXPECT_EQ(temporariesAfterReopen, 0);
}

TEST_F(SecurePrefsTest, StoredUnderTheMd5HexOfTheNameWithAnEncryptedValue) {
    SecurePrefs::SetString("abc", "first", "pw");
    SecurePrefs::SetString("abc", "second", "pw");
    // MD5 of "abc" (RFC 1321).
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    EXPECT_EQ(SecurePrefs::StoredKey("abc"), digest);
    EXPECT_EQ(SecurePrefs::StoredKey(""), "d41d8cd98f00b204e9800998ecf8427e");
    const nlohmann::json entries = StoredEntries();
    // Two writes under one name leave a single entry, so the key depends on the name alone and the
    // second value replaces the first.
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries.contains(digest));
    const std::string stored = entries[digest]["value"].get<std::string>();
    EXPECT_EQ(stored, engine::PlayerPrefs::GetString(digest));
    // The plain text must not show in the stored value. Decrypting it below proves that the value
    // is still there.
    EXPECT_EQ(stored.find("second"), std::string::npos);
    std::string plain;
    EXPECT_TRUE(StringCipher().Decrypt(stored, "pw", plain));
    EXPECT_EQ(plain, "second");
    EXPECT_TRUE(SecurePrefs::HasKey("abc"));
    EXPECT_EQ(SecurePrefs::GetString("abc", "pw"), "second");
    EXPECT_EQ(SecurePrefs::GetString("abc", "default", "pw"), "second");
}

TEST_F(SecurePrefsTest, AnotherPasswordReadsTheEmptyText) {
    // "German" under "pw" with a fixed IV (made with openssl): a fresh IV would let the wrong password
    // end in valid padding now and then.
    engine::PlayerPrefs::SetString(SecurePrefs::StoredKey("language"), "ESIzRFVmd4jW7Jsb4qoP+A==");
    ASSERT_EQ(SecurePrefs::GetString("language", "pw"), "German");
    engine::test::LogCapture log;
    EXPECT_EQ(SecurePrefs::GetString("language", "other"), "");
    EXPECT_EQ(SecurePrefs::GetString("language", "English", "other"), "");
    // Each of the two failed reads logs one line, whether or not a default was passed.
    EXPECT_EQ(log.Count(engine::LogType::Log, "StringCipher::Decrypt"), 2);
}

TEST_F(SecurePrefsTest, TheEmptyTextIsStoredToo) {
    SecurePrefs::SetString("name", "", "pw");
    EXPECT_TRUE(SecurePrefs::HasKey("name"));
    EXPECT_EQ(SecurePrefs::GetString("name", "pw"), "");
    // A stored empty text counts as a value, so the default is not used.
    EXPECT_EQ(SecurePrefs::GetString("name", "default", "pw"), "");
}

TEST_F(SecurePrefsTest, AStoredValueThatDoesNotDecryptGivesTheEmptyTextNotTheDefault) {
    engine::PlayerPrefs::SetString(SecurePrefs::StoredKey("volume"), "garbage");
    engine::test::LogCapture log;
    // The key exists, so the damaged value reads as empty and "0.5" is ignored.
    EXPECT_EQ(SecurePrefs::GetString("volume", "0.5", "pw"), "");
    EXPECT_EQ(log.Count(engine::LogType::Log, "StringCipher::Decrypt"), 1);
}

TEST_F(SecurePrefsTest, AnEmptyPasswordStoresNothing) {
    EXPECT_THROW(SecurePrefs::SetString("volume", "1", ""), engine::ArgumentNullError);
    EXPECT_FALSE(SecurePrefs::HasKey("volume"));
    // Opening the store creates no file by itself, so its absence shows that the exception came
    // before anything was saved.
    EXPECT_FALSE(std::filesystem::exists(folder / engine::PlayerPrefs::kFileName));
}

TEST_F(SecurePrefsTest, ValuesSurviveASecondStoreOnTheFolder) {
    SecurePrefs::SetString("resolution", "2", "pw");
    // Opens the same folder anew, so the value has to come from the file and not from memory.
    engine::PlayerPrefs::Open(folder.string());
    EXPECT_EQ(SecurePrefs::GetString("resolution", "-1", "pw"), "2");
}

}  // namespace
}  // namespace game
