// The log core: entry text, the message event on the writing thread, whole entries under concurrent
// writers (file and stderr), handler re-entry and failures, captured stacks; and the test kit's capture.
#include "engine/base/Log.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/base/Console.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/FileLogSink.h"
#include "engine/base/MemoryLogSink.h"
#include "engine/base/Thread.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace engine::log_test {

// External linkage, so the stack text can name it.
__attribute__((noinline)) void WriteErrorFromMarker() {
    // The function is kept out of line so that it has a stack frame of its own, and the empty asm
    // after this call stops it from becoming a tail call, which would drop that frame from the
    // captured stack.
    Log::Write(LogType::Error, "marked");
    asm volatile("" ::: "memory");
}

}  // namespace engine::log_test

namespace engine {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    // The newline that ends the text adds no empty last line, so line counts can be compared
    // exactly.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Gives each test its own memory sink on the shared log and turns stderr off, so a test sees just
// the entries written after SetUp.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        Log::set_StderrEnabled(false);
        Log::AddSink(memory);
    }
    // Held by shared pointer because the log keeps it too; the same pointer later identifies the
    // sink for RemoveSink.
    std::shared_ptr<MemoryLogSink> memory = std::make_shared<MemoryLogSink>();
};

TEST_F(LogTest, EntryText) {
    struct Case {
        std::string category;
        LogType type;
        std::string condition;
        std::string stackTrace;
        std::string text;
    };
    // A category appears in brackets when it is not empty, and a stack follows on lines of its
    // own. The stack in the Net case has no final newline, yet the entry ends with one. Line
    // breaks inside a condition are kept as they are.
    const Case cases[] = {
        {"", LogType::Error, "File::Read: failed \"a\"", "", "Error: File::Read: failed \"a\"\n"},
        {"", LogType::Assert, "x", "", "Assert: x\n"},
        {"", LogType::Warning, "w", "", "Warning: w\n"},
        {"", LogType::Log, "plain", "", "Log: plain\n"},
        {"Net", LogType::Exception, "boom", "  at f\n  at g", "Exception: [Net] boom\n  at f\n  at g\n"},
        {"", LogType::Log, "two\nlines", "", "Log: two\nlines\n"},
    };
    for (const Case& c : cases) {
        memory->Clear();
        Log::Write(c.category, c.type, c.condition, c.stackTrace);
        EXPECT_EQ(memory->get_Text(), c.text) << c.condition;
        ASSERT_EQ(memory->get_Entries().size(), 1u);
        EXPECT_EQ(memory->get_Entries()[0].category, c.category);
    }
    // The numbers are pinned because reordering the enum would still compile.
    EXPECT_EQ(static_cast<int32_t>(LogType::Exception), 4);
    EXPECT_EQ(static_cast<int32_t>(LogType::Log), 3);
}

TEST_F(LogTest, MessageReceivedFromAWorkerHasTheExactConditionAndType) {
    struct Seen {
        std::string condition, stackTrace;
        LogType type;
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    // The handler gets the bare condition and the stack as written, without the type prefix that
    // sinks add. It runs on the writing thread, hence the lock.
    Log::MessageReceived().Add(
        MakeDelegate([&](const std::string& condition, const std::string& stackTrace, LogType type) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({condition, stackTrace, type, std::this_thread::get_id()});
        }));
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        Log::Write(LogType::Exception, "Worker::Run: \"payload\" \xE5\xAD\x98", "  at Worker::Run\n");
        Log::Write(LogType::Warning, "second");
    });
    // Joining makes workerId and the collected entries readable here without the lock.
    worker.join();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].condition, "Worker::Run: \"payload\" \xE5\xAD\x98");
    EXPECT_EQ(seen[0].stackTrace, "  at Worker::Run\n");
    EXPECT_EQ(seen[0].type, LogType::Exception);
    EXPECT_EQ(seen[0].thread, workerId);
    EXPECT_EQ(seen[1].type, LogType::Warning);
}

TEST_F(LogTest, ConcurrentWritersGiveWholeEntriesInEverySink) {
    test::TempFolder folder;
    const std::string path = folder / "log.txt";
    Log::AddSink(std::make_shared<FileLogSink>(path));
    const std::string stderrPath = folder / "stderr.txt";
    const int saved = ::dup(STDERR_FILENO);
    const int redirected = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Both descriptors are checked before stderr is replaced, so a failure here leaves the real
    // one in place.
    ASSERT_GE(saved, 0);
    ASSERT_GE(redirected, 0);
    ::dup2(redirected, STDERR_FILENO);
    // Turned on after the redirection and off again before the restoration, so that the entries
    // land in the file and not on the terminal.
    Log::set_StderrEnabled(true);

    // 8 writers with 200 entries each make 1600 entries, and two lines per entry make 3200 lines
    // in each file.
    constexpr int kThreads = 8;
    constexpr int kEntries = 200;
    const std::string padding(300, '.');  // long entries make torn writes likely if they can happen
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The writer number is copied, because the loop goes on changing t while the thread runs.
        writers.emplace_back([&, t] {
            for (int i = 0; i < kEntries; ++i) {
                Log::Write(LogType::Log,
                           "writer " + std::to_string(t) + " entry " + std::to_string(i) + " " + padding,
                           "  at frame " + std::to_string(t) + "\n");
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    Log::set_StderrEnabled(false);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(redirected);

    // The pattern allows one digit for the writer and exactly 300 dots, so it must be changed
    // along with kThreads beyond 10 or the padding length.
    const std::regex entryLine("Log: writer ([0-9]) entry ([0-9]+) \\.{300}");
    for (const std::string& file : {path, stderrPath}) {
        const std::vector<std::string> lines = Lines(File::ReadAllText(file));
        ASSERT_EQ(lines.size(), 2u * kThreads * kEntries) << file;
        std::set<std::string> distinct;
        // Entries take two lines each, so even indices hold conditions and odd ones stacks. An
        // entry that was torn or mixed with another breaks this rhythm.
        for (size_t i = 0; i < lines.size(); i += 2) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(lines[i], match, entryLine)) << file << ": " << lines[i];
            // The number captured from the first line must come back in the stack line, which
            // catches two entries whose lines were interleaved.
            EXPECT_EQ(lines[i + 1], "  at frame " + match[1].str())
                << file;  // the stack stays with its entry
            distinct.insert(lines[i]);
        }
        // Together with the line count, this rules out a lost entry hidden by a repeated one.
        EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEntries)) << file;
    }
}

TEST_F(LogTest, HandlerEntriesReachSinksWithoutRaisingAgain) {
    int calls = 0;
    // Writing from inside the handler would recurse without end if it raised the event again. The
    // expected text also fixes the order: the sink receives the first entry before the handler
    // runs and adds its echo.
    Log::MessageReceived().Add(MakeDelegate([&](const std::string& condition, const std::string&, LogType) {
        ++calls;
        Log::Write(LogType::Log, "echo of " + condition);
    }));
    Log::Write(LogType::Warning, "first");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(memory->get_Text(), "Warning: first\nLog: echo of first\n");
}

TEST_F(LogTest, AThrowingHandlerIsLoggedAndTheWriterCarriesOn) {
    Log::MessageReceived().Add(MakeDelegate([](const std::string&, const std::string&, LogType) {
        throw InvalidOperationError("handler broke");
    }));
    Log::Write(LogType::Log, "x");
    Log::Write(LogType::Log, "y");
    const auto entries = memory->get_Entries();
    // Each write leaves its own entry and then an error about the handler: x, error, y, error. The
    // errors do not call the throwing handler again, or there would be more than four.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].type, LogType::Error);
    EXPECT_EQ(entries[1].condition,
              "Log::Write: a MessageReceived handler raised InvalidOperationError: handler broke");
    EXPECT_EQ(entries[2].condition, "y");
}

TEST_F(LogTest, CapturedStacksForSevereEntriesOnly) {
    // With capture on, an Error without a stack gets one, a Warning gets none, and a stack given
    // by the caller is kept unchanged.
    Log::set_CaptureStackTraces(true);
    log_test::WriteErrorFromMarker();
    Log::Write(LogType::Warning, "no stack");
    Log::Write(LogType::Exception, "given", "  at given\n");
    const auto entries = memory->get_Entries();
    ASSERT_EQ(entries.size(), 3u);
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test. The caller must be the top frame, with no frames of the logger above it.
    EXPECT_EQ(entries[0].stackTrace.rfind("  at engine::log_test::WriteErrorFromMarker()", 0), 0u)
        << entries[0].stackTrace;
    EXPECT_EQ(entries[1].stackTrace, "");
    EXPECT_EQ(entries[2].stackTrace, "  at given\n");
}

TEST_F(LogTest, SinksCanBeRemovedAndConsoleLinesAreLogEntries) {
    Console::WriteLine("StringCipher: decrypt failed");
    const auto entries = memory->get_Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType::Log);
    EXPECT_EQ(entries[0].category, "Console");
    EXPECT_EQ(memory->get_Text(), "Log: [Console] StringCipher: decrypt failed\n");
    // The second removal returns false because the sink is no longer registered. The sink object
    // itself lives on and still answers for its one entry.
    EXPECT_TRUE(Log::RemoveSink(memory));
    EXPECT_FALSE(Log::RemoveSink(memory));
    Log::Write(LogType::Log, "after");
    EXPECT_EQ(memory->get_Entries().size(), 1u);
}

TEST(FileLogSink, MissingFolderRaises) {
    test::TempFolder folder;
    // The sink raises from its constructor, so a bad path is known before any entry is written.
    EXPECT_THROW(FileLogSink(folder / "no/such/log.txt"), FileNotFoundError);
}

TEST(LogCapture, ClaimedErrorsPassAndUnclaimedOnesFail) {
    {
        test::LogCapture log;
        // The check for unclaimed entries happens when the capture is destroyed, so the inner
        // block ends the capture while the test can still fail. Expect claims matching entries and
        // returns their number, while Count merely counts.
        Log::Write(LogType::Error, "SaveManager::Load: bad slot \"0\"");
        Log::Write(LogType::Warning, "a warning never fails");
        EXPECT_EQ(log.Count(LogType::Warning, "warning"), 1);
        EXPECT_EQ(log.Expect(LogType::Error, "SaveManager::Load"), 1);
    }
    // The inner braces make the capture end inside the macro's statement, which needs exactly one
    // failure containing the given text.
    EXPECT_NONFATAL_FAILURE(
        {
            test::LogCapture log;
            Log::Write(LogType::Exception, "surprise");
        },
        "Unexpected log entry: Exception: surprise");
    // The claimed Error must stay silent, since a second failure would break the macro's count of
    // one. The remaining Assert entry shows that this type also needs claiming.
    EXPECT_NONFATAL_FAILURE(
        {
            test::LogCapture log;
            Log::Write(LogType::Error, "one");
            Log::Write(LogType::Assert, "two");
            log.Expect(LogType::Error, "one");
        },
        "Assert: two");
}

TEST(LogCapture, EntriesFromWorkerThreadsAreCaptured) {
    test::LogCapture log;
    Thread worker = Thread::Start("log-worker", [] { Log::Write(LogType::Error, "from the worker"); });
    // Without the join, Expect could run before the worker has written its entry.
    worker.Join();
    EXPECT_EQ(log.Expect(LogType::Error, "from the worker"), 1);
    EXPECT_EQ(log.get_Entries().size(), 1u);
}

}  // namespace
}  // namespace engine
