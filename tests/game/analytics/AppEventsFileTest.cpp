// AppEvents events file: round trips, what uploaded events leave behind, old versions, other keys and
// damaged files.
#include "game/analytics/AppEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "game/analytics/ByteBuffer.h"
#include "game/analytics/FormatSeal.h"
#include "tests/game/analytics/EventsTestKit.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

// Ties references, so two records are compared field by field without copying. The result must not
// outlive the record it was made from.
auto Fields(const EventRecord& e) {
    return std::tie(e.name, e.time, e.text1, e.text2, e.text3, e.value1, e.value2);
}

void ExpectSameEvents(const std::vector<EventRecord>& actual, const std::vector<EventRecord>& expected) {
    // Guards the indexing below. A failed ASSERT leaves this helper only; the calling test goes
    // on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(Fields(actual[i]), Fields(expected[i])) << "event " << i;
    }
}

// Takes Length bytes; spare capacity of the buffer does not belong to the data.
std::vector<uint8_t> Bytes(const ByteBuffer& buffer) {
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Length());
}

// The plain start of a file: magic, version and, from version 4 on, the key.
ByteBuffer PlainHeader(uint32_t version, const std::string& key) {
    ByteBuffer plain(64);
    plain.WriteInt(0x53474F4C);
    plain.WriteShort(version);
    // Version 3 has no key, so its body begins at byte 6, after 4 bytes of magic and 2 of version.
    if (version >= 4) {
        plain.WriteString(key.c_str());
    }
    return plain;
}

// The order in the file differs from that of the struct: four texts, then the two values, and the
// time last. The values are widened with their sign, so -1 is written as eight bytes of 0xFF.
void WriteRecord(ByteBuffer& plain, const EventRecord& e) {
    for (const std::string* text : {&e.name, &e.text1, &e.text2, &e.text3}) {
        plain.WriteString(text->c_str());
    }
    plain.WriteLong(static_cast<uint64_t>(static_cast<int64_t>(e.value1)));
    plain.WriteLong(static_cast<uint64_t>(static_cast<int64_t>(e.value2)));
    plain.WriteLong(static_cast<uint64_t>(e.time));
}

class AppEventsFileTest : public EventsTest {
protected:
    std::string Path() const { return folder / "tallyvox.dat"; }

    // Seals the buffer in place and then writes it, so a test can put any body on disk with a
    // checksum that fits. checksumFrom is the offset where the body starts: 6 for version 3,
    // behind the key for version 4.
    void WriteSealed(ByteBuffer& plain, uint32_t checksumFrom) {
        SealFile(plain, checksumFrom, kEventsFileTable);
        engine::File::WriteAllBytes(Path(), Bytes(plain));
    }

    // The file on disk, unscrambled.
    ByteBuffer ReadPlain() const {
        const std::vector<uint8_t> bytes = engine::File::ReadAllBytes(Path());
        ByteBuffer plain(bytes.data(), bytes.size());
        // After this the buffer reads from the magic on, with the same calls that wrote it.
        UnscrambleFile(plain, kEventsFileTable);
        return plain;
    }

    engine::test::TempFolder folder;
};

TEST_F(AppEventsFileTest, SaveAndLoadGiveBackEveryField) {
    auto written = OpenFile(Path());
    // The values are picked to show a field that is stored too narrow or without its sign: times
    // above 4294967295, negative counts, a code with the top bit set, text outside ASCII and a
    // line break.
    written->events = {
        {"start", 1000, "", "1.0", "", 1, -1},
        {"sub-start", 1010, "1.2", "1.1", "1.1", 1, 1},
        {"buy", 1020, "1.2", "store", "gem", 3, 299},
        {"custom", 1030, "1.2", "use", "\xE8\x8D\xAF", -7, -1},
        {"error", 5000000000, "", "SIGSEGV", "crash\nat 0x1", static_cast<int32_t>(0xDEADBEEF), -1},
        {"end", 5000000050, "", "1.2", "", 50, -1},
    };
    // The first two events count as uploaded. Both are of kinds that stay in the file after an
    // upload, so all six are written and the index is still 1 after loading.
    written->markSynced(1, 1015);
    written->rapidPurchase = 1;
    written->sampleValue = 57;
    written->statusTable = {{":hp", 50}, {"gold", -3}};
    written->extraTable = {{"k", "v"}, {"z", ""}};
    written->setUser("user", 7, "two", "three", "four");
    ASSERT_EQ(written->save(Path()), 6);
    EXPECT_TRUE(Logged("AppEvents::save 完毕"));

    // A second object does the reading, so the values can come from the file alone.
    auto read = OpenFile(Path());
    EXPECT_TRUE(Logged("AppEvents::load 完成"));
    ExpectSameEvents(read->events, written->events);
    EXPECT_EQ(read->rapidPurchase, 1);
    EXPECT_EQ(read->sampleValue, 57);
    EXPECT_EQ(read->lastSync, 1);
    EXPECT_EQ(read->lastSyncTime, 1015);
    EXPECT_EQ(read->statusTable, written->statusTable);
    EXPECT_EQ(read->extraTable, written->extraTable);
    EXPECT_EQ(read->userBlockSet, 1);
    EXPECT_EQ((Strings{read->userText1, read->userText2, read->userText3, read->userText4}),
              (Strings{"user", "two", "three", "four"}));
    EXPECT_EQ(read->userNumber, 7);
    // Every run starts without an open session, whatever the file holds.
    EXPECT_EQ(read->get_CurrentStart(), -1);
}

TEST_F(AppEventsFileTest, UploadedEventsNoLongerNeededAreLeftOutOfTheFile) {
    auto written = OpenFile(Path());
    // The uploaded part has 13 records, index 0 to 12. Three more that are not uploaded follow, to
    // show that the same kinds are treated differently there.
    const Strings uploadedKinds = {"start", "end",    "sub-start", "sub-end", "pass", "buy", "exchange",
                                   "share", "custom", "error",     "report",  "",     "en"};
    int64_t t = 1000;
    for (const std::string& kind : uploadedKinds) {
        written->events.push_back({kind, t++, "s", "t2", "message", 1, -1});
    }
    written->events.push_back({"custom", t++, "s", "use", "x", 2, -1});
    written->events.push_back({"", t++, "s", "use", "x", 3, -1});  // removed, not uploaded
    written->events.push_back({"error", t++, "", "type", "kept message", 4, -1});
    written->markSynced(12, 2000);
    // The result counts the 16 events in memory, not the 11 that reach the file.
    ASSERT_EQ(written->save(Path()), 16);
    EXPECT_EQ(written->events.size(), 16u);  // memory keeps everything

    auto read = OpenFile(Path());
    Strings names;
    for (const EventRecord& e : read->events) {
        names.push_back(e.name);
    }
    EXPECT_EQ(names, (Strings{"start", "end", "sub-start", "sub-end", "buy", "exchange", "share", "error",
                              "report", "custom", "error"}));
    // pass, custom, the removed record and "en" (a kind only by substring) were dropped before the index.
    EXPECT_EQ(read->lastSync, 8);
    EXPECT_EQ(read->events[read->lastSync].name, "report");
    // In memory the report is record 10; the two after it, the blank one and "en", were dropped.
    EXPECT_EQ(read->events[read->lastSync].time, written->events[12 - 2].time);
    EXPECT_EQ(read->events[7].text3, "");  // uploaded error: code and time stay, the message goes
    EXPECT_EQ(read->events[7].text2, "t2");
    EXPECT_EQ(read->events[8].text3, "");
    // A purchase keeps its item name after the upload, since later requests repeat the purchase
    // history.
    EXPECT_EQ(read->events[4].text3, "message");
    // This error has not been uploaded, so its message is still needed.
    EXPECT_EQ(read->events[10].text3, "kept message");
}

TEST_F(AppEventsFileTest, AVersion3FileIsReadAndTheNextSaveIsVersion4) {
    ByteBuffer plain = PlainHeader(3, "");
    // The body in order: flags, sampling value, index and time of the last upload, the status
    // table with its count, the extra table with its count, then the records up to the end.
    plain.WriteByte(0);
    plain.WriteByte(42);
    plain.WriteInt(0);
    plain.WriteLong(1111);
    plain.WriteShort(1);
    plain.WriteString("hp");
    plain.WriteInt(5);
    plain.WriteShort(0);
    WriteRecord(plain, {"start", 1000, "", "0.9", "", 1, -1});
    // The checksum starts right behind magic and version, 4 + 2 = 6 bytes.
    WriteSealed(plain, 6);

    auto events = OpenFile(Path());
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].text2, "0.9");
    EXPECT_EQ(events->sampleValue, 42);
    EXPECT_EQ(events->lastSyncTime, 1111);
    EXPECT_EQ(events->statusTable, (std::map<std::string, int32_t>{{"hp", 5}}));

    // Adds an event, so that saveIfChanged has a change to write.
    events->onStart();
    events->saveIfChanged();
    ByteBuffer saved = ReadPlain();
    // The reads move through the buffer, so they must follow the order of the header.
    EXPECT_EQ(saved.ReadInt(), 0x53474F4Cu);
    EXPECT_EQ(saved.ReadShort(), 4u);
    EXPECT_EQ(saved.ReadString(), kKey);
    // The old start of version 3 and the new one are both in the rewritten file.
    EXPECT_EQ(OpenFile(Path())->events.size(), 2u);
}

TEST_F(AppEventsFileTest, AFileOfAnotherKeyIsIgnoredAndReplacedByTheNextSave) {
    // As long as the real key, so the two differ in content and not in length.
    const std::string otherKey = "ffffffffffffffffffffffffffffffff";
    auto other = OpenFile(Path(), otherKey);
    other->events.push_back({"start", 1000, "", "1.0", "", -1, -1});
    other->statusTable = {{"theirs", 1}};
    ASSERT_EQ(other->save(Path()), 1);

    auto events = OpenFile(Path());
    EXPECT_TRUE(events->events.empty());
    EXPECT_TRUE(events->statusTable.empty());
    // The log gives the lengths of the two keys and not their text.
    EXPECT_TRUE(Logged("AppEvents::load 中，appKey 不一致，忽略: <hidden, 32 bytes>, <hidden, 32 bytes>"));
    events->onStart();
    events->saveIfChanged();
    ByteBuffer saved = ReadPlain();
    // Offset 6 is where the key lies, behind magic and version. The next save has replaced the
    // foreign file as a whole, with the own key in it.
    EXPECT_EQ(saved.ReadString(6), kKey);
}

// Covers header, checksum and body alike: wherever the changed byte lies, the load must fail and
// leave no events behind.
TEST_F(AppEventsFileTest, EveryOneByteChangeIsRefused) {
    auto written = OpenFile(Path());
    written->events = {{"start", 1000, "", "1.0", "", 1, -1}, {"end", 1060, "", "a,b", "", 60, -1}};
    written->statusTable = {{":hp", 1}};
    written->setUser("u", 1, "", "", "");
    ASSERT_EQ(written->save(Path()), 2);
    const std::vector<uint8_t> good = engine::File::ReadAllBytes(Path());

    auto reader = OpenFile(Path());
    ASSERT_EQ(reader->events.size(), 2u);
    for (size_t i = 0; i < good.size(); ++i) {
        // XOR with the lowest bit, the highest bit and all bits; none of the masks is 0, so the
        // byte really changes.
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            // A fresh copy for each flip keeps the damage to a single byte.
            std::vector<uint8_t> bytes = good;
            bytes[i] ^= flip;
            ByteBuffer file(bytes.data(), bytes.size());
            // The cast prints the mask as a number; a uint8_t would go out as a character.
            EXPECT_EQ(reader->loadFrom(file), -1) << "byte " << i << " flipped by " << int{flip};
            EXPECT_TRUE(reader->events.empty());
        }
    }
}

TEST_F(AppEventsFileTest, ADamagedBodyWithAMatchingChecksumIsRefusedAndKeepsTheFields) {
    struct Case {
        const char* what;
        std::function<void(ByteBuffer&)> body;
    };
    // The 14 bytes every body of version 4 begins with: flags, sampling value 10, upload index -1
    // and upload time -1. Flag 2 announces a user block.
    auto fixedFields = [](ByteBuffer& b, uint32_t flags) {
        b.WriteByte(flags);
        b.WriteByte(10);
        b.WriteInt(static_cast<uint32_t>(-1));
        b.WriteLong(static_cast<uint64_t>(-1));
    };
    const EventRecord start{"start", 1000, "", "1.0", "", 1, -1};
    // The checksum of these files is right, so it is the reading of the body that has to notice
    // the fault: it must neither read past the end nor accept bytes that are left over.
    const Case cases[] = {
        {"fixed fields cut short", [](ByteBuffer& b) { b.WriteByte(0); }},
        {"more status entries than stored",
         [&](ByteBuffer& b) {
             fixedFields(b, 0);
             b.WriteShort(3);
             b.WriteString("hp");
             b.WriteInt(1);
         }},
        {"user block announced but missing",
         [&](ByteBuffer& b) {
             fixedFields(b, 2);
             b.WriteShort(0);
             b.WriteShort(0);
         }},
        {"last record cut short",
         [&](ByteBuffer& b) {
             fixedFields(b, 0);
             b.WriteShort(0);
             b.WriteShort(0);
             WriteRecord(b, start);
             WriteRecord(b, start);
             // Takes 3 of the 8 bytes of the time, the last field of the second record.
             b.Resize(b.Length() - 3);
         }},
        {"bytes after the last record",
         [&](ByteBuffer& b) {
             fixedFields(b, 0);
             b.WriteShort(0);
             b.WriteShort(0);
             WriteRecord(b, start);
             b.WriteShort(0);
         }},
        {"string length past the end",
         [&](ByteBuffer& b) {
             fixedFields(b, 0);
             b.WriteShort(0);
             b.WriteShort(0);
             b.WriteShort(0xFFFF);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteBuffer plain = PlainHeader(4, kKey);
        // Taken before the body is added, because the checksum starts here.
        const uint32_t bodyStart = plain.Length();
        c.body(plain);
        WriteSealed(plain, bodyStart);

        // Opened on a path without a file, so that the load under test is the explicit one below.
        auto events = OpenFile(folder / "elsewhere.dat");
        events->statusTable = {{"mine", 1}};
        // Differs from the 10 in the damaged bodies. A load that took over fields before it had
        // read the whole body would show up here.
        events->sampleValue = 33;
        console.Clear();
        EXPECT_EQ(events->load(Path()), -1);
        EXPECT_TRUE(events->events.empty());
        EXPECT_EQ(events->statusTable, (std::map<std::string, int32_t>{{"mine", 1}}));
        EXPECT_EQ(events->sampleValue, 33);
        // rfind from position 0 is a test for the beginning; the rest of the message is left open.
        EXPECT_EQ(Messages().back().rfind("AppEvents::load 中，文件数据不完整", 0), 0u) << Messages().back();
    }
}

TEST_F(AppEventsFileTest, OutOfRangeValuesAreRepairedOnLoad) {
    ByteBuffer plain = PlainHeader(4, kKey);
    const uint32_t bodyStart = plain.Length();
    plain.WriteByte(0);
    plain.WriteByte(0);  // sampling value outside 1..100
    plain.WriteInt(static_cast<uint32_t>(-5));
    plain.WriteLong(0);
    plain.WriteShort(0);
    plain.WriteShort(0);
    WriteRecord(plain, {"start", 0, "", "1.0", "", 1, -1});
    WriteSealed(plain, bodyStart);

    // OpenFile loads at once, and the repair of a zero time uses the clock, so the clock must be
    // set before.
    At(1700000123);
    auto events = OpenFile(Path());
    EXPECT_TRUE(Logged("AppEvents::load lastSyncIndex 无效：-5"));
    EXPECT_EQ(events->lastSync, -1);
    // The replacement for the invalid 0 is not fixed, so only its range is checked. The index -5
    // becomes -1, which means nothing uploaded.
    EXPECT_GE(events->sampleValue, 1);
    EXPECT_LE(events->sampleValue, 100);
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].time, 1700000123);
}

TEST_F(AppEventsFileTest, UnusableFilesGiveTheirErrors) {
    engine::File::WriteAllBytes(folder / "empty.dat", std::vector<uint8_t>{});
    engine::File::WriteAllBytes(folder / "short.dat", std::vector<uint8_t>{0x01, 0x02, 0x03});
    // A folder can be found but not read as a file, and gives the same error as a path that does
    // not exist.
    std::filesystem::create_directory(folder / "folder.dat");
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {folder / "missing.dat", "AppEvents::load 中，文件无法读取: " + (folder / "missing.dat")},
        {folder / "folder.dat", "AppEvents::load 中，文件无法读取: " + (folder / "folder.dat")},
        {folder / "empty.dat", "AppEvents::load 中，文件数据长度无效: 0"},
    };
    auto events = OpenFile(Path());
    for (const Case& c : cases) {
        console.Clear();
        EXPECT_EQ(events->load(c.path), -1) << c.path;
        EXPECT_EQ(Messages().back(), c.error);
    }
    console.Clear();
    // Three bytes are fewer than the magic needs, yet the file is reported for its magic and not
    // for its length. Only an empty file has an invalid length.
    EXPECT_EQ(events->load(folder / "short.dat"), -1);
    EXPECT_EQ(Messages().back().rfind("AppEvents::load 中，文件标识无效: ", 0), 0u) << Messages().back();
}

TEST_F(AppEventsFileTest, AFailedWriteKeepsTheOldFileAndIsRetriedAtTheNextFlush) {
    // The folder "later" does not exist yet, so the first write must fail.
    const std::string path = folder / "later/tallyvox.dat";
    auto events = OpenFile(path);
    events->onStart();
    events->saveIfChanged();
    EXPECT_TRUE(Logged("AppEvents::save 中，文件无法创建或打开: " + path));
    // The index moves only after a successful write. That is what lets the second saveIfChanged
    // write without a new event.
    EXPECT_EQ(events->lastSavedIndex, -1);

    std::filesystem::create_directory(folder / "later");
    events->saveIfChanged();
    EXPECT_EQ(events->lastSavedIndex, 0);
    EXPECT_EQ(OpenFile(path)->events.size(), 1u);

    // A write that fails before the rename leaves the previous file whole.
    const auto previousHook =
        engine::File::SetBeforeRenameHook([](const std::string&) { throw engine::IOError("disk full"); });
    events->onSubStart("1");
    events->saveIfChanged();
    // The hook is shared by the whole process, so the previous one goes back before anything else
    // is written.
    engine::File::SetBeforeRenameHook(previousHook);
    EXPECT_EQ(events->lastSavedIndex, 0);
    EXPECT_EQ(OpenFile(path)->events.size(), 1u);
    events->saveIfChanged();
    EXPECT_EQ(OpenFile(path)->events.size(), 2u);
}

// Checks three things: a table can be reversed, its order has not changed, and no two tables are
// the same.
TEST(FormatSeal, TablesArePermutationsPinnedByTheirChecksums) {
    // The tables are part of the stored formats; these values change only with every stored file.
    struct Case {
        const ScrambleTable* table;
        uint32_t checksum;
    };
    const Case cases[] = {
        {&kEventsFileTable, 2702413198u}, {&kRequestTable, 1469078148u}, {&kSettingsTable, 2478396548u}};
    for (const Case& c : cases) {
        ByteBuffer bytes(c.table->data(), c.table->size());
        std::vector<uint8_t> sorted(c.table->begin(), c.table->end());
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 256; ++i) {
            // Sorted, a permutation of the 256 byte values gives 0 to 255. With a repeated value
            // two bytes would be scrambled into the same one and could not be told apart again.
            ASSERT_EQ(sorted[i], i);
        }
        // Sorting hides the order of the entries; the checksum over the table as it stands fixes
        // it.
        EXPECT_EQ(bytes.Checksum(0, 256, kChecksumMultiplier), c.checksum);
    }
    EXPECT_NE(kEventsFileTable, kRequestTable);
    EXPECT_NE(kEventsFileTable, kSettingsTable);
    EXPECT_NE(kRequestTable, kSettingsTable);
}

}  // namespace
}  // namespace game
