// AppSettings and AppConfig: the settings file's size and limits, damaged files, validity windows,
// parameter lookups and files of other application keys.
#include "game/analytics/AppSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/base/File.h"
#include "game/analytics/AppConfig.h"
#include "game/analytics/ByteBuffer.h"
#include "game/analytics/FormatSeal.h"
#include "tests/game/analytics/EventsTestKit.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

using Entries = std::map<std::string, std::string>;

// Checks the settings file at byte level and the parameter lookups built on it. Settings are saved
// into a ByteBuffer, its bytes are copied out, changed or built by hand, and loaded into a store
// again. A load gives the position where reading ended, or -1 with an empty store when the file is
// refused. Validity windows are tested against the fixture's clock, which the tests move before a
// lookup. The path tests go through real files in a temporary folder that belongs to the fixture.
std::vector<uint8_t> Bytes(const ByteBuffer& buffer) {
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Length());
}

class AppSettingsTest : public EventsTest {
protected:
    // The lambda reads the clock at the time of the call, so moving the clock later affects
    // settings that already exist.
    AppSettings Settings() {
        return AppSettings([this] { return *clock; });
    }

    // The bytes `save` writes for `settings`.
    std::vector<uint8_t> Saved(AppSettings& settings) {
        ByteBuffer buffer(1024);
        settings.save(buffer);
        return Bytes(buffer);
    }

    // Copies the file into a new buffer for each load, so the caller's bytes stay as they were and
    // can be loaded again.
    int32_t Load(AppSettings& settings, const std::vector<uint8_t>& file) {
        ByteBuffer buffer(file.data(), file.size());
        return settings.load(buffer);
    }

    // A sealed file whose plain bytes after the version `body` writes.
    std::vector<uint8_t> Sealed(const std::function<void(ByteBuffer&)>& body) {
        // The plain head is 4 + 2 = 6 bytes, so the body starts at offset 6 and a 4-byte count
        // written first ends at 10. Sealing adds a matching checksum, which lets a damaged body
        // get past the checksum test and reach the parser.
        ByteBuffer plain(64);
        plain.WriteInt(0x53474F4C);
        plain.WriteShort(1);
        body(plain);
        SealFile(plain, 6, kSettingsTable);
        return Bytes(plain);
    }

    engine::test::TempFolder folder;
};

TEST_F(AppSettingsTest, AnEmptyStoreWritesExactly1024BytesAndReadsBackEmpty) {
    AppSettings settings = Settings();
    const std::vector<uint8_t> file = Saved(settings);
    // Head, count and checksum need just 6 + 4 + 4 = 14 bytes; filler makes up the rest.
    ASSERT_EQ(file.size(), 1024u);
    ByteBuffer plain(file.data(), file.size());
    UnscrambleFile(plain, kSettingsTable);
    EXPECT_EQ(plain.ReadInt(), 0x53474F4Cu);
    EXPECT_EQ(plain.ReadShort(), 1u);
    EXPECT_EQ(plain.ReadInt(), 0u);

    // The stale entry shows that a load replaces the contents and does not merge. The result 10 is
    // the end of the count, so the filler is not read as entries.
    settings.Set("stale", "x");
    EXPECT_EQ(Load(settings, file), 10);
    EXPECT_TRUE(settings.get_Entries().empty());
}

TEST_F(AppSettingsTest, EntriesRoundTripAndLargeOnesGetNoFiller) {
    AppSettings settings = Settings();
    // The 1100-byte value alone pushes the file past 1024 bytes, the size at which filler stops
    // being needed.
    const Entries entries = {
        {"appKey", kKey}, {"empty", ""}, {"text", "\xE4\xB8\xAD"}, {"big", std::string(1100, 'v')}};
    for (const auto& [key, value] : entries) {
        settings.Set(key, value);
    }
    settings.Set("bad", "\xC3");  // malformed UTF-8 is written as empty text
    const std::vector<uint8_t> file = Saved(settings);
    // Header, then key and value strings in key order (appKey, bad, big, empty, text), then the checksum.
    EXPECT_EQ(file.size(), 10u + (9 + 35) + (6 + 2) + (6 + 1103) + (8 + 2) + (7 + 6) + 4);

    AppSettings read = Settings();
    // Reading stops right before the 4-byte checksum, since this file has no filler.
    EXPECT_EQ(Load(read, file), static_cast<int32_t>(file.size()) - 4);
    Entries expected = entries;
    expected["bad"] = "";
    EXPECT_EQ(read.get_Entries(), expected);
}

TEST_F(AppSettingsTest, TenThousandEntriesAreReadAndOneMoreIsRefused) {
    AppSettings settings = Settings();
    for (int i = 0; i < 10000; ++i) {
        settings.Set("k" + std::to_string(i), "v");
    }
    AppSettings read = Settings();
    // Exactly 10000 entries still load; the entry added below makes 10001, which refuses the whole
    // file and does not merely drop the surplus.
    EXPECT_GT(Load(read, Saved(settings)), 0);
    EXPECT_EQ(read.get_Entries().size(), 10000u);

    settings.Set("one-more", "v");
    // Empties the console so that the last check sees just the lines of the refused load.
    console.Clear();
    EXPECT_EQ(Load(read, Saved(settings)), -1);
    EXPECT_TRUE(read.get_Entries().empty());
    EXPECT_TRUE(console.Lines().empty());  // the count limit is refused silently
}

TEST_F(AppSettingsTest, EveryOneByteChangeIsRefused) {
    AppSettings settings = Settings();
    settings.Set("appKey", kKey);
    settings.Set("p", "value");
    const std::vector<uint8_t> good = Saved(settings);
    AppSettings read = Settings();
    // Walks over head, entry, filler and checksum bytes alike, so a change in the unused filler
    // must be noticed too.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bytes = good;
        // The XOR value runs from 1 to 255 and is never 0, so the byte really changes: i = 254
        // gives 255 and i = 255 gives 1 again.
        bytes[i] ^= static_cast<uint8_t>(1 + i % 255);
        // Puts an entry back before each load, because the previous refusal emptied the store and
        // the check below would otherwise prove nothing.
        read.Set("stale", "x");
        EXPECT_EQ(Load(read, bytes), -1) << "byte " << i;
        EXPECT_TRUE(read.get_Entries().empty());
    }
}

TEST_F(AppSettingsTest, DamagedFilesWhoseChecksumMatches) {
    struct Case {
        const char* what;
        std::function<void(ByteBuffer&)> body;
        int32_t result;
        Entries entries;
        const char* error;
    };
    const Case cases[] = {
        {"a value past the end",
         [](ByteBuffer& b) {
             b.WriteInt(1);
             b.WriteString("k");
             // A length prefix of 200 with no text behind it. The value starts at 6 + 4 + 4 = 14,
             // the position named in the error.
             b.WriteShort(200);
         },
         -1,
         {},
         "AppSettings::load 中，文件数据不完整: 14"},
        {"fewer entries than counted",
         [](ByteBuffer& b) {
             // Two entries are promised and one is there. After the count at 10 and two 4-byte
             // strings, the second key would start at 18.
             b.WriteInt(2);
             b.WriteString("k");
             b.WriteString("v");
         },
         -1,
         {},
         "AppSettings::load 中，文件数据不完整: 18"},
        {"a repeated key keeps its last value",
         [](ByteBuffer& b) {
             // Four strings of 4 bytes follow the count, so reading ends at 10 + 16 = 26. The map
             // holds one entry although two were read.
             b.WriteInt(2);
             b.WriteString("k");
             b.WriteString("1");
             b.WriteString("k");
             b.WriteString("2");
         },
         26,
         {{"k", "2"}},
         nullptr},
        {"a negative count", [](ByteBuffer& b) { b.WriteInt(static_cast<uint32_t>(-3)); }, 10, {}, nullptr},
        {"no room for the count",
         [](ByteBuffer& b) { b.WriteShort(0); },
         -1,
         {},
         "AppSettings::load 中，文件数据长度无效: 12"},
    };
    // The two short rows at the end differ: a negative count loads as an empty store and gives 10,
    // while two bytes in place of the count make a file of 6 + 2 + 4 = 12 bytes, which is refused
    // for its length.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings settings = Settings();
        console.Clear();
        EXPECT_EQ(Load(settings, Sealed(c.body)), c.result);
        EXPECT_EQ(settings.get_Entries(), c.entries);
        // A null error just skips the log check; it does not demand a silent load.
        if (c.error) {
            EXPECT_TRUE(Logged(c.error)) << testing::PrintToString(Messages());
        }
    }
}

TEST_F(AppSettingsTest, ValuesReadOnlyWithinTheirWindow) {
    struct Case {
        std::string value;
        int64_t now;
        std::string result;
    };
    // Both bounds are inclusive: 100 and 200 still give the value, 99 and 201 the default. A
    // single number is a lower bound with no end. A value without the full opening and closing
    // marks comes back unchanged, and with two windows just the last one is cut off and applied.
    const Case cases[] = {
        {"abc//<<100,200>>//", 99, "default"},
        {"abc//<<100,200>>//", 100, "abc"},
        {"abc//<<100,200>>//", 200, "abc"},
        {"abc//<<100,200>>//", 201, "default"},
        {"abc//<<>>//", 5, "abc"},
        {"abc//<<100>>//", 99, "default"},
        {"abc//<<100>>//", 1700000000, "abc"},
        {"abc//<<100,>>//", 1700000000, "abc"},
        {"abc//<<,200>>//", 1700000000, "abc"},  // reads neither bound
        {"abc//<<-1,200>>//", 150, "abc"},
        {"abc//<<-1,200>>//", 300, "default"},
        {"abc//<< 100 , 200>>//", 150, "abc"},
        {"abc//<<100,200>>", 150, "abc//<<100,200>>"},
        {"abc>>//xx>>//", 150, "abc>>//xx>>//"},
        {"<<>>//", 150, "<<>>//"},
        {"a//<<1,2>>//b//<<>>//", 150, "a//<<1,2>>//b"},
    };
    AppSettings settings = Settings();
    for (const Case& c : cases) {
        // The same key is overwritten in each round, so a lookup sees the current row alone.
        settings.Set("key", c.value);
        At(c.now);
        EXPECT_EQ(settings.Get("key", "default"), c.result) << c.value << " at " << c.now;
    }
    EXPECT_EQ(settings.Get("absent", "default"), "default");
}

TEST_F(AppSettingsTest, GetParamResults) {
    AppConfig config([this] { return *clock; });
    config.Set("p", "value");
    config.Set("empty", "");
    config.Set("window", "w//<<100,200>>//");
    // The clock stands past the window's upper bound of 200, so "window" counts as expired in each
    // row below.
    At(1000);
    struct Case {
        const char* key;
        int32_t length;  // -1: no buffer
        const char* defaultValue;
        int32_t result;
        std::string buffer;
    };
    // A null or empty key gives -3, and a missing parameter -1, even when its default was copied.
    // Text that does not fit gives -2 and writes nothing: "value" needs 5 bytes, so length 5 works
    // and 4 fails. A null buffer asks for the length alone. An expired parameter still counts as
    // found, so its default "dflt" gives 4 and not -1.
    const Case cases[] = {
        {nullptr, 10, "def", -3, "##########"},
        {"", 10, "def", -3, "##########"},
        {"missing", -1, "def", -1, ""},
        {"missing", 10, nullptr, -1, "##########"},
        {"missing", 0, "def", -1, "##########"},
        {"missing", 10, "def", -1, "def#######"},
        {"missing", 10, "", -2, "##########"},
        {"missing", 2, "def", -2, "##########"},
        {"p", -1, nullptr, 5, ""},
        {"p", 5, nullptr, 5, "value#####"},
        {"p", 4, nullptr, -2, "##########"},
        {"empty", 10, "def", 0, "##########"},
        {"window", -1, nullptr, 0, ""},
        {"window", 10, "dflt", 4, "dflt######"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key ? c.key : "(null)") + " " + std::to_string(c.length));
        // The '#' filling shows exactly which bytes were written; "value#####" proves that no
        // terminating zero is added.
        std::string buffer(10, '#');
        EXPECT_EQ(config.GetParam(c.key, c.length < 0 ? nullptr : buffer.data(), c.length, c.defaultValue),
                  c.result);
        EXPECT_EQ(c.length < 0 ? std::string() : buffer, c.buffer);
    }
}

TEST_F(AppSettingsTest, ParametersBelongToTheirApplicationKey) {
    const std::string path = folder / "files/appconfig.dat";
    AppConfig missing;
    EXPECT_EQ(missing.Load(kKey, path), -1);
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing is written for a file that is not there

    AppConfig writer;
    // Save below takes no path, so this load is needed even though it finds no file: it tells the
    // config where to save.
    writer.Load(kKey, path);
    writer.Set("appKey", kKey);
    writer.Set("p", "value");
    ASSERT_EQ(writer.Save(), 0);  // creates the missing folder
    AppConfig reader;
    EXPECT_GT(reader.Load(kKey, path), 0);
    EXPECT_EQ(reader.GetParam("p", nullptr, 0, nullptr), 5);

    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const std::string otherKey = "ffffffffffffffffffffffffffffffff";
    const Case cases[] = {
        {"another key's file", [&] { ASSERT_EQ(writer.Save(), 0); }},
        {"a file without a key",
         [&] {
             AppSettings keyless;
             keyless.Set("p", "value");
             ByteBuffer buffer(1024);
             keyless.save(buffer);
             ASSERT_EQ(keyless.save(path, buffer), 0);
         }},
        {"a damaged file", [&] { engine::File::WriteAllBytes(path, std::vector<uint8_t>(1024, 7)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        AppConfig config;
        // A file that exists but does not fit the key gives 0, unlike the -1 of a missing file.
        // The old parameters are dropped and the store starts with the current key alone.
        EXPECT_EQ(config.Load(otherKey, path), 0);
        EXPECT_EQ(config.GetParam("p", nullptr, 0, nullptr), -1);
        EXPECT_EQ(config.get_Entries(), (Entries{{"appKey", otherKey}}));
        // The file now holds only the current key.
        AppConfig again;
        EXPECT_GT(again.Load(otherKey, path), 0);
        EXPECT_EQ(again.get_Entries(), (Entries{{"appKey", otherKey}}));
    }
}

TEST_F(AppSettingsTest, SavePathErrors) {
    // A plain file standing where the path below needs a folder, so creating "sub" under it fails
    // with errno 20, which is ENOTDIR on Linux.
    engine::File::WriteAllBytes(folder / "plain-file", std::vector<uint8_t>{1});
    AppSettings settings = Settings();
    struct Case {
        std::string path;
        std::string error;
    };
    // The rows fail at successive steps: a path without a slash has no folder part, then the
    // folder cannot be created, and then the folder exists but a name ending in a slash cannot be
    // opened as a file.
    const Case cases[] = {
        {"appconfig.dat", "AppSettings::save 中，文件路径错误 appconfig.dat"},
        {folder / "plain-file/sub/appconfig.dat",
         "AppSettings::save 中，目录创建失败, errno=20, file=" + (folder / "plain-file/sub")},
        {folder / "appconfig.dat/",
         "AppSettings::save 中，文件无法创建或打开: " + (folder / "appconfig.dat/")},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer(1024);
        // Saving takes two calls: this one fills the buffer, and the one with a path writes that
        // buffer to disk.
        settings.save(buffer);
        console.Clear();
        EXPECT_EQ(settings.save(c.path, buffer), -1) << c.path;
        EXPECT_TRUE(Logged(c.error)) << testing::PrintToString(Messages());
    }
    ByteBuffer buffer(1024);
    settings.save(buffer);
    // None of the folders a, b and c exists yet, and the doubled slash must not count as a folder
    // with an empty name.
    EXPECT_EQ(settings.save(folder / "a//b/c/appconfig.dat", buffer), 0);
    // The owner needs read, write and search rights on the new folder, or later saves in it would
    // fail.
    EXPECT_EQ(std::filesystem::status(folder / "a/b/c").permissions() & std::filesystem::perms::owner_all,
              std::filesystem::perms::owner_all);
    AppSettings read = Settings();
    // One byte is far too small on purpose; loading from the path has to make room for the whole
    // file.
    ByteBuffer file(1);
    // The path form returns the file's size, 1024, and leaves the entries alone to the second
    // call, which parses the buffer and ends at 10.
    EXPECT_EQ(read.load(folder / "a/b/c/appconfig.dat", file), 1024);
    EXPECT_EQ(read.load(file), 10);
}

}  // namespace
}  // namespace game
