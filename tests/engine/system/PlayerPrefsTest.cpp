// The preference store on disk: persistence, types, key order, unreadable files and failed writes.
#include "engine/system/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/LogType.h"
#include "engine/system/PersistentDataFolder.h"
#include "tests/support/KillDuringSave.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PipeUnblocker.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// Runs the preference store against real files: values are set, the store is opened again, and
// what comes back is compared. Setters and deletions write the file at once, so most tests never
// call Save, and Open replaces the values in memory with those on disk. The fixture opens a store
// in its own temporary folder before each test. Later tests damage the file, make writes fail or
// kill the process during a save, and check that the store stays usable and old content is not
// lost.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content. Binary mode and the string's own length let zero bytes and invalid
// text through unchanged.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Copies the bytes instead of casting a pointer, which would break the aliasing rules. Comparing
// bits is stricter than comparing floats, since 0 and -0 are equal as floats.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class PlayerPrefsTest : public testing::Test {
protected:
    // The store is static, so opening it on this test's folder also drops whatever an earlier test
    // had loaded.
    void SetUp() override { PlayerPrefs::Open(folder.string()); }

    std::filesystem::path StoreFile() const { return folder / PlayerPrefs::kFileName; }

    // Must stay declared before the path below, which is initialized from it.
    const test::TempFolder temp;
    const std::filesystem::path folder = temp.get_Path();
};

TEST_F(PlayerPrefsTest, ASecondStoreOnTheFolderReadsTheValues) {
    // Covers accented letters, a character beyond U+FFFF and quotes, which need escaping in the
    // file.
    PlayerPrefs::SetString("name", "Ünïcode \xF0\x9F\x98\x80 \"quoted\"");
    PlayerPrefs::SetInt("level", -12);
    PlayerPrefs::SetFloat("volume", 0.8f);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Save();
    // From here on the values come from the file, not from the memory the setters filled.
    PlayerPrefs::Open(folder.string());
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ünïcode \xF0\x9F\x98\x80 \"quoted\"");
    EXPECT_EQ(PlayerPrefs::GetInt("level"), -12);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.8f);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // A stored empty string counts as a value, so the given default must not replace it.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
}

TEST_F(PlayerPrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    PlayerPrefs::SetInt("number", 3);
    PlayerPrefs::SetString("text", "4");
    // Each row reads one key as all three types. Nothing is converted: the int 3 is not readable
    // as a float, and the text "4" is not readable as an int.
    const struct {
        const char* key;
        std::string asString;
        int32_t asInt;
        float asFloat;
    } cases[] = {
        {"absent", "d", 7, 0.5f},
        {"number", "d", 3, 0.5f},
        {"text", "4", 7, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "d"), c.asString) << c.key;
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), c.asInt) << c.key;
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 0.5f), c.asFloat) << c.key;
    }
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent"), 0.0f);
    // A new type replaces the old value.
    PlayerPrefs::SetFloat("number", 1.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("number", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("number"), 1.5f);
}

TEST_F(PlayerPrefsTest, FloatsComeBackExactly) {
    // Includes the largest finite float, the smallest denormal and both infinities, where a short
    // decimal form or a plain number format would lose the value. The literal 16777217 is already
    // rounded to 16777216, as a float has 24 significant bits.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            -2.5e-38f,
                            3.4028235e38f,
                            std::numeric_limits<float>::denorm_min(),
                            16777217.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (size_t i = 0; i < std::size(values); ++i) {
        PlayerPrefs::SetFloat("f" + std::to_string(i), values[i]);
    }
    // Kept out of the table because only being NaN has to survive, not the exact bits.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::Open(folder.string());
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(Bits(PlayerPrefs::GetFloat("f" + std::to_string(i))), Bits(values[i])) << values[i];
    }
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
}

TEST_F(PlayerPrefsTest, DeletionsReachTheFile) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::DeleteKey("a");
    // Deleting an unknown key must pass quietly and leave the others alone.
    PlayerPrefs::DeleteKey("never there");
    PlayerPrefs::Open(folder.string());
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    PlayerPrefs::DeleteAll();
    // Opened again, so the check shows that DeleteAll reached the file and not just the memory.
    PlayerPrefs::Open(folder.string());
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, TheFileIsKeyOrdered) {
    // Inserted out of order, so neither insertion order nor a case-blind sort would pass. UTF-8
    // byte order fails as well: it puts the last character, starting with EE, before the one
    // starting with F0, while UTF-16 compares the surrogate D83D with E000.
    for (const char* key : {"b", "a", "B", "\xF0\x9F\x98\x80", "\xEE\x80\x80", "ab"}) {
        PlayerPrefs::SetInt(key, 1);
    }
    const std::string text = ReadFile(StoreFile());
    std::vector<size_t> positions;
    // Ordinal (UTF-16) order: a character above U+FFFF sorts before U+E000.
    for (const char* key :
         {"\"B\"", "\"a\"", "\"ab\"", "\"b\"", "\"\xF0\x9F\x98\x80\"", "\"\xEE\x80\x80\""}) {
        // The search text includes the quotes, so looking for "a" cannot hit the start of "ab".
        positions.push_back(text.find(key));
        EXPECT_NE(positions.back(), std::string::npos) << key;
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << text;
}

TEST_F(PlayerPrefsTest, AWriteFailingBeforeItsRenameKeepsTheOldFile) {
    PlayerPrefs::SetString("kept", "old");
    const std::string before = ReadFile(StoreFile());
    // The hook throws at the last step before the new file would take the old one's place. The
    // call returns the hook that was installed before, which is put back below.
    const auto previous = File::SetBeforeRenameHook(
        [](const std::string&) { throw IOError("injected failure before the rename"); });
    // The store turns the file layer's IOError into its own error type, for setting and deleting
    // alike.
    EXPECT_THROW(PlayerPrefs::SetString("kept", "new"), PlayerPrefsError);
    EXPECT_THROW(PlayerPrefs::DeleteKey("kept"), PlayerPrefsError);
    File::SetBeforeRenameHook(previous);
    EXPECT_EQ(ReadFile(StoreFile()), before);
    EXPECT_EQ(PlayerPrefs::GetString("kept"), "old") << "the store keeps what the file holds";
    PlayerPrefs::Open(folder.string());
    EXPECT_EQ(PlayerPrefs::GetString("kept"), "old");
    // The folder may hold the store file and nothing else, so the failed writes have cleaned up
    // after themselves.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
}

TEST_F(PlayerPrefsTest, UnreadableStoresOpenEmptyAndAreKeptAside) {
    // Each text breaks a different stage: decoding, JSON syntax, the root's type, the format name,
    // or a single entry. The explicit length of 3 keeps the zero byte, where a plain literal would
    // end after the brace.
    const std::string garbage[] = {
        "not json at all",
        std::string("\xFF\xFE", 2),
        std::string("{\0}", 3),
        "{\"format\": \"prefs/1\"",
        "[1, 2, 3]",
        "{\"format\": \"prefs/9\", \"entries\": {}}",
        "{\"format\": \"prefs/1\", \"entries\": {\"k\": {\"type\": \"int\", \"value\": \"12x\"}}}",
        "{\"format\": \"prefs/1\", \"entries\": {\"k\": {\"type\": \"blob\", \"value\": \"\"}}}",
        "{\"format\": \"prefs/1\", \"entries\": {\"k\": 5}}",
    };
    for (const std::string& text : garbage) {
        WriteFile(StoreFile(), text);
        // Frees the unnumbered name, so each text is put aside under it and not under a numbered
        // one.
        std::filesystem::remove(folder / "prefs.json.bad");
        test::LogCapture log;
        PlayerPrefs::Open(folder.string());
        EXPECT_FALSE(PlayerPrefs::HasKey("k")) << text;
        EXPECT_FALSE(PlayerPrefs::HasKey("format")) << text;
        const std::vector<LogEntry> entries = log.get_Entries();
        ASSERT_EQ(entries.size(), 1u) << text;
        // A damaged store is reported as a warning, and Open goes on without throwing.
        EXPECT_EQ(entries[0].type, LogType::Warning);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // check.
        EXPECT_EQ(entries[0].condition.rfind("PlayerPrefs::Open:", 0), 0u) << entries[0].condition;
        EXPECT_NE(entries[0].condition.find("prefs.json.bad"), std::string::npos) << entries[0].condition;
        // The damaged file is moved rather than copied, which leaves its name free for the next
        // save.
        EXPECT_FALSE(std::filesystem::exists(StoreFile())) << text;
        EXPECT_EQ(ReadFile(folder / "prefs.json.bad"), text);
        PlayerPrefs::SetInt("k", 1);
        PlayerPrefs::Open(folder.string());
        EXPECT_EQ(PlayerPrefs::GetInt("k"), 1) << "a good store replaces it";
        // Still one entry after a second Open, so the good store written in between is read
        // without complaint.
        EXPECT_EQ(log.get_Entries().size(), 1u) << "logged once";
        PlayerPrefs::DeleteAll();
    }
}

TEST_F(PlayerPrefsTest, EachUnreadableStoreIsKeptAsideUnderItsOwnNumberUpToTheLimit) {
    // Number 1 has no suffix: 1 gives "prefs.json.bad" and 2 gives "prefs.json.bad.2".
    const auto aside = [&](int32_t number) {
        return folder / ("prefs.json.bad" + (number == 1 ? std::string() : "." + std::to_string(number)));
    };
    const int32_t limit = PlayerPrefs::kKeptBadStores;
    // Goes two past the limit, so the last name is reused twice.
    for (int32_t store = 1; store <= limit + 2; ++store) {
        const std::string text = "garbage " + std::to_string(store);
        WriteFile(StoreFile(), text);
        test::LogCapture log;
        PlayerPrefs::Open(folder.string());
        const std::vector<LogEntry> entries = log.get_Entries();
        ASSERT_EQ(entries.size(), 1u);
        // Stores up to the limit get their own number and later ones share the last. With a limit
        // of 3, stores 3, 4 and 5 would all be kept as number 3, each replacing the one before.
        const int32_t keptAs = std::min(store, limit);
        EXPECT_NE(entries[0].condition.find("kept as \"" + aside(keptAs).string() + "\""), std::string::npos)
            << entries[0].condition;
        EXPECT_EQ(ReadFile(aside(keptAs)), text);
    }
    // Stops short of the limit, because that name now holds the newest store and not the one of
    // its own number.
    for (int32_t number = 1; number < limit; ++number) {
        EXPECT_EQ(ReadFile(aside(number)), "garbage " + std::to_string(number)) << "the earlier ones stay";
    }
    EXPECT_FALSE(std::filesystem::exists(aside(limit + 1)));
}

TEST_F(PlayerPrefsTest, AStoreThatIsNotARegularFileOpensEmptyAtOnceAndIsKeptAside) {
    // Reading either would never finish: a pipe without a writer blocks, and /dev/zero has no end.
    // Open therefore has to look at the file's type before it reads.
    const struct {
        const char* name;
        bool (*make)(const std::string& path);
    } cases[] = {
        {"a named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"a link to an endless device",
         [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "prefs.json.bad");
        ASSERT_TRUE(c.make(StoreFile().string()));
        const test::PipeUnblocker unblocker(StoreFile().string());
        test::LogCapture log;
        PlayerPrefs::Open(folder.string());
        EXPECT_FALSE(PlayerPrefs::HasKey("k"));
        const std::vector<LogEntry> entries = log.get_Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].condition.find("not a regular file"), std::string::npos) << entries[0].condition;
        // Looks at the directory entry itself. A check that follows links would examine the device
        // instead of the link.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(StoreFile())));
        PlayerPrefs::SetInt("k", 3);
        // The save must create a file of its own, not write through a pipe or link left at that
        // name.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(StoreFile())));
        PlayerPrefs::Open(folder.string());
        EXPECT_EQ(PlayerPrefs::GetInt("k"), 3);
        PlayerPrefs::DeleteAll();
        // Creating a pipe or link fails if the name is taken, so the next case needs it free.
        std::filesystem::remove(StoreFile());
    }
}

TEST_F(PlayerPrefsTest, AKillDuringASaveLeavesAWholeStoreAndReopeningLeavesNoTemporary) {
    // Gives the file a whole payload from the start, so a kill before the first finished save
    // still leaves something valid to find.
    PlayerPrefs::SetString("slot", test::SavePayload(0));
    int32_t notWhole = 0;
    int32_t temporariesAfterReopen = 0;
    const test::KillRun run = test::KillWhileSaving(
        [](uint64_t generation) { PlayerPrefs::SetString("slot", test::SavePayload(generation)); },
        [&] {
            test::LogCapture log;  // an unreadable store would be put aside with a warning
            PlayerPrefs::Open(folder.string());
            // A kill may leave the old or the new payload, so any whole one is accepted whatever
            // its generation. A log entry counts as a failure too.
            notWhole +=
                test::IsSavePayload(PlayerPrefs::GetString("slot")) && log.get_Entries().empty() ? 0 : 1;
            temporariesAfterReopen += test::CountTemporaries(folder.string());
        });
    EXPECT_EQ(run.failedChildren, 0);
    // Without a single kill, the zero counts below would prove nothing.
    EXPECT_GT(run.kills, 0);
    EXPECT_EQ(notWhole, 0);
    EXPECT_EQ(temporariesAfterReopen, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json.bad"));
}

TEST_F(PlayerPrefsTest, AnEmptyOrMissingFileOpensEmpty) {
    // Unlike damaged text, an empty file is an ordinary empty store: no warning and nothing put
    // aside.
    WriteFile(StoreFile(), "");
    test::LogCapture log;
    PlayerPrefs::Open(folder.string());
    EXPECT_TRUE(log.get_Entries().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json.bad"));
    // Opening a folder that does not exist succeeds; it is there by the time the first value has
    // been written.
    PlayerPrefs::Open((folder / "not yet made").string());
    PlayerPrefs::SetInt("k", 2);
    EXPECT_TRUE(std::filesystem::exists(folder / "not yet made" / PlayerPrefs::kFileName));
}

TEST_F(PlayerPrefsTest, AReadOnlyFolderRaisesPlayerPrefsError) {
    PlayerPrefs::SetString("kept", "old");
    // Root writes into read-only folders, so the check runs in a child that gives up root first.
    EXPECT_EXIT(
        {
            std::filesystem::permissions(
                folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                            std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                            std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                // The group is changed first, because a process that has given up root may no
                // longer change it. If either change fails, the child stops here rather than run
                // the check as root.
                std::_Exit(3);
            }
            PlayerPrefs::Open(folder.string());
            try {
                PlayerPrefs::SetString("kept", "new");
            } catch (const PlayerPrefsError&) {
                // Code 0 means the error was raised and the old value kept, 4 that the refused
                // value stayed in memory, and 5 below that nothing was raised. Leaving through
                // _Exit skips destructors, so the child does not remove the folder the parent
                // still uses.
                std::_Exit(PlayerPrefs::GetString("kept") == "old" ? 0 : 4);
            }
            std::_Exit(5);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PlayerPrefsTest, OpenWithoutAFolderUsesThePersistentDataFolder) {
    PersistentDataFolder::set_path((folder / "persistent").string());
    PlayerPrefs::Open();
    PlayerPrefs::SetInt("k", 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "persistent" / PlayerPrefs::kFileName));
    // An empty path unsets the folder, so Open has nowhere to go and passes on that error.
    PersistentDataFolder::set_path("");
    EXPECT_THROW(PlayerPrefs::Open(), InvalidOperationError);
}

// Does without the fixture, whose setup would already have opened a store. Here the first SetInt
// has to open it.
TEST(PlayerPrefsDefaultTest, TheFirstUseOpensThePersistentDataFolder) {
    const test::TempFolder temp;
    const std::filesystem::path folder = temp / "persistent";
    PersistentDataFolder::set_path(folder.string());
    PlayerPrefs::SetInt("k", 1);
    EXPECT_TRUE(std::filesystem::exists(folder / PlayerPrefs::kFileName));
}

}  // namespace
}  // namespace engine
