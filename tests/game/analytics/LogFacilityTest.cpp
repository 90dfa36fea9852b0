// LogFacility: threshold and outputs, the file's line form and separator, cuts and caps, lost lines.
#include "game/analytics/LogFacility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/ScriptedClock.h"
#include "platform/device/SystemLog.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Emit turns printf-style calls into the va_list calls that LogFacility takes, and the tests
// compare what reached its two outputs, a recording system log and a file in a temporary folder. A
// log writes nothing until Configure has chosen its outputs, threshold and file name. The folder
// is static and shared between logs, so the fixture saves and restores it along with the system
// log. Later tests cover the queue of debug lines, several threads writing at once and the free
// functions that go to the main log.
void Emit(LogFacility& log, int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Emit(LogFacility& log, int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Levels 1 to 3 take the named entry points; other levels go to Log unchanged, which is how
    // level 9 gets its "[?]" tag.
    if (level == 1) {
        log.Info(format, args);
    } else if (level == 2) {
        log.Warn(format, args);
    } else if (level == 3) {
        log.Error(format, args);
    } else {
        log.Log(level, format, args);
    }
    va_end(args);
}

class LogFacilityTest : public testing::Test {
protected:
    void SetUp() override {
        previousLog = device::SystemLog::Install(&console);
        previousDirectory = LogFacility::FilesDirectory();
        LogFacility::SetFilesDirectory(folder + "/");
    }
    void TearDown() override {
        LogFacility::SetFilesDirectory(previousDirectory);
        device::SystemLog::Install(previousLog);
    }

    // A file that does not exist reads as empty text, so FileLines returns no lines for it and
    // tests can expect a count of 0.
    std::string FileText(const std::string& name = "test.log") const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> FileLines() const {
        std::vector<std::string> lines;
        std::string text = FileText();
        size_t start = 0;
        // Each step skips the two bytes of CR LF, so after the last complete line start equals the
        // text size; a larger size means an unfinished line.
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(text.substr(start, end - start));
        }
        EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
        return lines;
    }

    const engine::test::TempFolder temp;
    // Initialized from temp, so temp has to stay declared before it.
    const std::string folder = temp.get_Path();
    std::string previousDirectory;
    device::RecordingSystemLog console;
    device::SystemLog* previousLog = nullptr;
};

TEST_F(LogFacilityTest, ThresholdDecidesWhereEachLevelGoes) {
    struct Case {
        int32_t threshold;
        int32_t level;
        bool written;
    };
    // A level is written when it is at least the threshold: with threshold 2, level 1 is dropped
    // while 2 and 3 pass. Zero and negative thresholds let level 1 through.
    const Case cases[] = {
        {0, 1, true},  {1, 1, true}, {2, 1, false}, {2, 2, true},  {2, 3, true},
        {3, 2, false}, {3, 3, true}, {4, 3, false}, {-5, 1, true},
    };
    for (const Case& c : cases) {
        LogFacility log;
        log.Configure(LogFacility::OutputSystemLog | LogFacility::OutputFile, c.threshold, "test.log");
        // The cases share one console and one file, so both are emptied before each count.
        console.Clear();
        fs::remove(folder + "/test.log");
        Emit(log, c.level, "line %d", c.level);
        EXPECT_EQ(console.Lines().size(), c.written ? 1u : 0u) << c.threshold << " " << c.level;
        EXPECT_EQ(FileLines().size(), c.written ? 1u : 0u) << c.threshold << " " << c.level;
    }
}

TEST_F(LogFacilityTest, LinesCarryTimeAndLevelTagAndTheSystemLevel) {
    LogFacility log;
    log.Configure(3, 0, "test.log");
    Emit(log, 1, "a=%d", 1);
    Emit(log, 2, "b=%s", "two");
    Emit(log, 3, "c");
    Emit(log, 9, "d");
    const std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 4u);
    // The time differs on each run, so only its shape is checked, down to milliseconds, and the
    // rest of the line is captured.
    const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)$)");
    const char* const rest[] = {"[INFO] a=1", "[WARN] b=two", "[ERROR] c", "[?] d"};
    for (size_t i = 0; i < 4; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, stamp)) << lines[i];
        EXPECT_EQ(m[1].str(), rest[i]);
    }
    const auto sent = console.Lines();
    ASSERT_EQ(sent.size(), 4u);
    // Levels 1, 2 and 3 arrive as 6, 4 and 3, and the unknown 9 falls back to 6. The message has
    // neither the time nor the tag that the file line carries.
    EXPECT_EQ(sent[0].level, 6);
    EXPECT_EQ(sent[0].message, "a=1");
    EXPECT_EQ(sent[1].level, 4);
    EXPECT_EQ(sent[2].level, 3);
    EXPECT_EQ(sent[3].level, 6);
    EXPECT_EQ(console.Openings(), std::vector<std::string>{"VarkelSDK / VarkelSDK log Facility"});
}

TEST_F(LogFacilityTest, AClockOutsideTheCalendarLeavesOutTheTimeInsteadOfFailing) {
    // Year 11476 (beyond what a date can hold) and one before year 1.
    for (const int64_t unixMicros : {int64_t{300000000000} * 1000000, int64_t{-70000000000} * 1000000}) {
        engine::ScriptedClock clock(unixMicros);
        engine::Clock::ScopedSource pinned(clock);
        LogFacility log;
        log.Configure(LogFacility::OutputFile, 0, "clock.log");
        EXPECT_NO_THROW(Emit(log, 1, "late"));
        // The space after the time goes too, so the line starts right at the tag.
        EXPECT_EQ(FileText("clock.log"), "[INFO] late\r\n");
        // Without this the second clock would find a non-empty file, and the old line and a
        // separator would break the exact comparison.
        log.DeleteFile();
    }
}

TEST_F(LogFacilityTest, SeparatorMarksOnlyTheFirstLineOfARunInANonEmptyFile) {
    {
        std::ofstream old(folder + "/test.log", std::ios::binary);
        old << "earlier run\r\n";
    }
    LogFacility log;
    log.Configure(LogFacility::OutputFile, 0, "test.log");
    Emit(log, 1, "first");
    log.Configure(LogFacility::OutputFile, 0, "test.log");  // configuring again keeps the flag
    Emit(log, 1, "second");
    std::vector<std::string> lines = FileLines();
    // The earlier line, one separator and the two new lines; a second separator would make five.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_EQ(lines[1], std::string(32, '-'));
    EXPECT_NE(lines[2].find("[INFO] first"), std::string::npos);
    EXPECT_NE(lines[3].find("[INFO] second"), std::string::npos);

    // A missing file and an existing empty one must behave alike: neither has an earlier run to
    // separate from.
    for (bool createEmpty : {false, true}) {
        fs::remove(folder + "/fresh.log");
        if (createEmpty) {
            std::ofstream(folder + "/fresh.log");
        }
        LogFacility fresh;
        fresh.Configure(LogFacility::OutputFile, 0, "fresh.log");
        Emit(fresh, 1, "only");
        // Searching backwards from position 0 can match only there, so this asks whether the text
        // starts with dashes.
        EXPECT_EQ(FileText("fresh.log").rfind("--------", 0), std::string::npos) << createEmpty;
        EXPECT_EQ(fresh.FileSize(true), static_cast<int64_t>(FileText("fresh.log").size()));
    }
}

TEST_F(LogFacilityTest, FileKeepsLongMessagesWholeWhileTheSystemLogCutsThem) {
    LogFacility log;
    log.Configure(3, 0, "test.log");
    const std::string long3000(3000, 'x');
    Emit(log, 2, "%s", long3000.c_str());
    ASSERT_EQ(FileLines().size(), 1u);
    EXPECT_NE(FileLines()[0].find("[WARN] " + long3000), std::string::npos);
    ASSERT_EQ(console.Lines().size(), 1u);
    // The system log takes at most 2,047 bytes of a message, so 953 of the 3,000 are lost there.
    EXPECT_EQ(console.Lines()[0].message, std::string(2047, 'x'));

    // 2,046 ASCII bytes then a three-byte character: the cut drops the whole character.
    console.Clear();
    // A plain cut at 2,047 bytes would keep one of the character's three bytes and leave broken
    // UTF-8 at the end.
    const std::string mixed = std::string(2046, 'y') + "\xE4\xB8\xAD" + "tail";
    Emit(log, 3, "%s", mixed.c_str());
    EXPECT_EQ(console.Lines()[0].message, std::string(2046, 'y'));
}

TEST_F(LogFacilityTest, FormattingRetriesLargerAndStopsAtTheCap) {
    LogFacility log;
    log.Configure(LogFacility::OutputSystemLog, 0, "");
    const std::string big(5000, 'z');
    Emit(log, 1, "%s|%d|%s", big.c_str(), 42, big.c_str());
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].message.size(), 2047u);

    LogFacility wide;
    wide.Configure(LogFacility::OutputFile, 0, "test.log");
    Emit(wide, 1, "%s|%d|%s", big.c_str(), 42, big.c_str());
    // The text is 5000 + 4 + 5000 = 10004 bytes. A formatting pass uses up a va_list, so a retry
    // needs a fresh copy of the arguments; the 42 and the second string show they are still right.
    EXPECT_NE(FileText().find(big + "|42|" + big + "\r\n"), std::string::npos);

    fs::remove(folder + "/test.log");
    // One byte over the cap is enough: the whole message is replaced by the error line, not
    // shortened.
    const std::string huge(LogFacility::MaxMessageBytes + 1, 'h');
    Emit(wide, 1, "%s", huge.c_str());
    ASSERT_EQ(FileLines().size(), 1u);
    EXPECT_NE(FileLines()[0].find(std::string("[INFO] ") + LogFacility::FormatErrorLine), std::string::npos);
}

TEST_F(LogFacilityTest, NoOutputsMeansNothingAnywhere) {
    LogFacility log;
    Emit(log, 3, "unconfigured");
    log.Configure(0, 0, "test.log");
    Emit(log, 3, "switched off");
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_FALSE(fs::exists(folder + "/test.log"));
    // The system log is not even opened when no line is sent to it.
    EXPECT_TRUE(console.Openings().empty());
}

TEST_F(LogFacilityTest, AFileThatCannotBeOpenedCostsTheLineAndSaysSoOnce) {
    LogFacility log;
    // The folder "missing" does not exist and is not created, so opening the file fails.
    log.Configure(3, 0, "missing/test.log");
    Emit(log, 2, "lost");
    const auto sent = console.Lines();
    // The message itself still reaches the system log, followed by a line saying that the file
    // could not be opened.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, "lost");
    EXPECT_EQ(sent[1].message, "日志文件" + folder + "/missing/test.log打开失败");
    EXPECT_EQ(log.FileSize(true), 0);

    console.Clear();
    LogFacility fileOnly;
    fileOnly.Configure(LogFacility::OutputFile, 0, "missing/test.log");
    Emit(fileOnly, 3, "lost quietly");
    // With the file as the only output, the failure is not reported to the system log either.
    EXPECT_TRUE(console.Lines().empty());

    LogFacility noName;
    // A null name means no file at all, so the single console line is the message with no failure
    // notice.
    noName.Configure(3, 0, nullptr);
    Emit(noName, 3, "console only");
    EXPECT_EQ(console.Lines().size(), 1u);
}

TEST_F(LogFacilityTest, DeleteFileForgetsTheSizeSoTheNextRunSeparatorLogicStartsOver) {
    LogFacility log;
    log.Configure(LogFacility::OutputFile, 0, "test.log");
    Emit(log, 1, "one");
    EXPECT_GT(log.FileSize(true), 0);
    log.DeleteFile();
    EXPECT_FALSE(fs::exists(folder + "/test.log"));
    EXPECT_EQ(log.FileSize(true), 0);
    Emit(log, 1, "two");
    // One line means no separator: after the deletion the file counts as new, although this log
    // has written before.
    EXPECT_EQ(FileLines().size(), 1u);

    LogFacility::SetFilesDirectory("");
    EXPECT_EQ(log.FileSize(true), 0);
}

TEST_F(LogFacilityTest, DebugLinesAreTakenAtMost101AtATimeAndCapped) {
    LogFacility log;
    for (int i = 0; i < 150; ++i) {
        log.AddDebugLine("line" + std::to_string(i));
    }
    // Passing false only looks, so the next call can return the same text again.
    const std::string kept = log.TakeDebugLines(false);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 101);
    // "line100\n" is 8 characters, so this places it at the very end: the batch runs from line0 to
    // line100.
    EXPECT_EQ(kept.rfind("line100\n"), kept.size() - 8);
    const std::string taken = log.TakeDebugLines(true);
    EXPECT_EQ(taken, kept);
    // Taking empties the queue, including the 49 lines that did not fit into the batch.
    EXPECT_EQ(log.TakeDebugLines(true), "");

    // Past the cap the oldest lines go.
    for (size_t i = 0; i < LogFacility::MaxDebugLines + 50; ++i) {
        log.AddDebugLine("n" + std::to_string(i));
    }
    // The 50 extra lines push out n0 to n49, so the batch begins with n50.
    EXPECT_EQ(log.TakeDebugLines(true).rfind("n50\nn51\n", 0), 0u);
}

TEST_F(LogFacilityTest, TheSystemLogIsOpenedOnceWhenTwoThreadsLogFirst) {
    LogFacility log;
    log.Configure(LogFacility::OutputSystemLog, 0, "");
    // The system log is opened by the first line written, so both threads may try to open it at
    // the same moment.
    std::thread a([&] { Emit(log, 1, "a"); });
    std::thread b([&] { Emit(log, 1, "b"); });
    a.join();
    b.join();
    EXPECT_EQ(console.Openings().size(), 1u);
    EXPECT_EQ(console.Lines().size(), 2u);
}

TEST_F(LogFacilityTest, LinesFromTwoThreadsStayWhole) {
    LogFacility log;
    log.Configure(LogFacility::OutputFile, 0, "test.log");
    auto writer = [&](char c) {
        const std::string text(300, c);
        for (int i = 0; i < 200; ++i) {
            Emit(log, 1, "%s", text.c_str());
        }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    const std::vector<std::string> lines = FileLines();
    // Two threads with 200 lines each, and no separator because the file did not exist before.
    ASSERT_EQ(lines.size(), 400u);
    for (const std::string& line : lines) {
        // The last 300 characters must be one letter throughout; lines mixed between threads would
        // show both letters or a wrong length.
        const std::string tail = line.substr(line.size() - 300);
        EXPECT_TRUE(tail == std::string(300, 'a') || tail == std::string(300, 'b'));
    }
    EXPECT_EQ(log.FileSize(true), static_cast<int64_t>(FileText().size()));
}

TEST_F(LogFacilityTest, EntryPointsWriteToTheMainLogOnlyWhenItHasOutputs) {
    // The main log is shared by the process, so its outputs and threshold are read first and set
    // again at the end.
    LogFacility& main = LogFacility::Main();
    const int32_t outputs = main.get_Outputs();
    const int32_t threshold = main.get_Threshold();
    main.Configure(0, 0, "");
    LogError("dropped %d", 1);
    EXPECT_TRUE(console.Lines().empty());
    main.Configure(LogFacility::OutputSystemLog, 2, "");
    LogInfo("below");
    LogWarn("warn %s", "w");
    LogError("error %d", 3);
    const auto sent = console.Lines();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, "warn w");
    EXPECT_EQ(sent[1].message, "error 3");
    main.Configure(outputs, threshold, "");
}

// The text gives the length in place of the value, so a log line can show that a secret is set
// without showing it.
TEST(HiddenSecret, ShowsOnlyTheLength) {
    EXPECT_EQ(HiddenSecret("0123456789abcdef0123456789abcdef"), "<hidden, 32 bytes>");
    EXPECT_EQ(HiddenSecret(""), "<hidden, 0 bytes>");
}

}  // namespace
}  // namespace game
