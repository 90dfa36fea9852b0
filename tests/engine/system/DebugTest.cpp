// Debug: entries reach the log event with their exact text and type, from any thread, whole.
#include "engine/system/Debug.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/FileLogSink.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/base/Text.h"
#include "engine/base/Thread.h"
#include "engine/system/Application.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// Follows a Debug call to the places it ends up: the application's log event, the log sinks and,
// for drawing, an installed hook. EventRecorder subscribes to the event for its own lifetime and
// copies each entry into a list of the struct below. The event is raised on the writing thread, so
// that list is guarded by a mutex, and the tests join their writers before they take it. The
// concurrent test compares the sink's file and the event against the same generated lines.
struct Received {
    std::string condition;
    std::string stackTrace;
    LogType type;
    std::string thread;
};

// Records what the application's log event delivers, with the thread it was raised on.
class EventRecorder {
public:
    // The default member initializers run before this body, so the handler is already built
    // although it is declared last.
    EventRecorder() { Application::get_logMessageReceived().Add(handler); }
    // The handler captures this, so it must leave the event before the members it uses are
    // destroyed.
    ~EventRecorder() { Application::get_logMessageReceived().Remove(handler); }
    // A copied handler would still point at the recorder it was copied from.
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    // Moves the list out under the lock, so the entries are handed over rather than copied. Each
    // recorder is drained once, after its writers have finished.
    std::vector<Received> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::move(received);
    }

private:
    std::mutex mutex;
    std::vector<Received> received;
    Delegate<void(const std::string&, const std::string&, LogType)> handler =
        MakeDelegate([this](const std::string& condition, const std::string& stackTrace, LogType type) {
            // Several writers can be in here at once, so the lock covers the append. The thread
            // name has to be read here, since Take runs on the test's own thread.
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back({condition, stackTrace, type, Thread::CurrentName()});
        });
};

// One call and what it must deliver. The calls fit a plain function pointer because their lambdas
// capture nothing.
struct LogCase {
    const char* what;
    void (*write)();
    LogType type;
    int number;
    std::string condition;
    bool stackWhenCaptured;
};

TEST(DebugTest, EachCallGivesItsTypeAndExactCondition) {
    const LogCase cases[] = {
        {"Log", [] { Debug::Log("plain 'text'"); }, LogType::Log, 3, "plain 'text'", false},
        {"LogWarning", [] { Debug::LogWarning("careful"); }, LogType::Warning, 2, "careful", false},
        {"LogError", [] { Debug::LogError("broken"); }, LogType::Error, 0, "broken", true},
        {"LogAssertion", [] { Debug::LogAssertion("not so"); }, LogType::Assert, 1, "not so", true},
        {"LogException", [] { Debug::LogException(ArgumentError("bad value")); }, LogType::Exception, 4,
         "ArgumentError: bad value", true},
        {"LogException of a standard exception", [] { Debug::LogException(std::runtime_error("oops")); },
         LogType::Exception, 4, "Exception: oops", true},
    };
    // With capture on, an empty stack trace for Log and LogWarning shows that these types go
    // without one, not that the feature was off.
    Log::set_CaptureStackTraces(true);
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture and recorder for each case keep the count of one below limited to this
        // call.
        test::LogCapture capture;
        EventRecorder recorder;
        c.write();
        const std::vector<Received> received = recorder.Take();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].condition, c.condition);
        EXPECT_EQ(received[0].type, c.type);
        // Pins the numeric values as well as the names, for example Error as 0 and Exception as 4,
        // so reordering the enum fails here.
        EXPECT_EQ(static_cast<int>(received[0].type), c.number);
        EXPECT_EQ(!received[0].stackTrace.empty(), c.stackWhenCaptured);
        EXPECT_EQ(capture.Expect(c.type, c.condition), 1);
    }
}

TEST(DebugTest, EventIsRaisedOnTheWritingWorker) {
    test::LogCapture capture;
    EventRecorder recorder;
    Thread worker = Thread::Start("log-writer", [] { Debug::LogError("worker failed: \"disk\""); });
    worker.Join();

    const std::vector<Received> received = recorder.Take();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].condition, "worker failed: \"disk\"");
    EXPECT_EQ(received[0].type, LogType::Error);
    // An event queued and raised later from the test's thread would carry another name.
    EXPECT_EQ(received[0].thread, "log-writer");
    EXPECT_EQ(capture.Expect(LogType::Error, "worker failed"), 1);
}

TEST(DebugTest, ConcurrentWritersGiveWholeLines) {
    constexpr int kWriters = 4;
    constexpr int kLines = 200;
    // Long entries make it more likely that an unguarded write would be cut by another writer's
    // text.
    const std::string padding(300, 'x');
    const test::TempFolder temp;
    auto sink = std::make_shared<FileLogSink>(temp / "log.txt");
    Log::AddSink(sink);
    Log::set_StderrEnabled(false);
    EventRecorder recorder;

    auto line = [&padding](int writer, int index) {
        return "writer " + NumberText::Format(writer) + " line " + NumberText::Format(index) + " " + padding;
    };
    {
        std::vector<Thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            // The writer number is captured by value because the loop goes on changing it. The
            // line builder can be captured by reference because the threads are joined before it
            // goes out of scope.
            writers.push_back(Thread::Start("writer", [w, &line] {
                for (int i = 0; i < kLines; ++i) {
                    Debug::Log(line(w, i));
                }
            }));
        }
        for (Thread& writer : writers) {
            writer.Join();
        }
    }
    // The sink is detached and the test's own reference dropped before the file is read back.
    Log::RemoveSink(sink);
    sink.reset();

    // Every line in the file is one whole entry, each exactly once.
    std::map<std::string, int> expected;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kLines; ++i) {
            // The value counts how often the line was found and starts at zero. The prefix is part
            // of the text in the file but not of the event's condition.
            expected["Log: " + line(w, i)] = 0;
        }
    }
    const std::vector<std::string> lines = Split(File::ReadAllText(temp / "log.txt"), '\n');
    // 4 writers times 200 lines make 800 entries. Each ends in a newline, so the split yields 801
    // parts, the last one empty.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kLines + 1));
    EXPECT_EQ(lines.back(), "");
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto found = expected.find(lines[i]);
        ASSERT_NE(found, expected.end()) << "torn line: " << lines[i].substr(0, 80);
        // A repeated line would reach 2 here. With 800 lines, all known and none repeated, no
        // expected entry can be absent.
        EXPECT_EQ(++found->second, 1) << lines[i].substr(0, 80);
    }

    // The event saw each writer's lines whole and in that writer's order.
    std::vector<int> next(kWriters, 0);
    const std::vector<Received> received = recorder.Take();
    ASSERT_EQ(received.size(), static_cast<size_t>(kWriters * kLines));
    for (const Received& r : received) {
        const std::vector<std::string> words = Split(r.condition, ' ');
        ASSERT_EQ(words.size(), 5u) << r.condition.substr(0, 80);
        const int writer = NumberText::ParseInt32(words[1]);
        // Keeps a damaged number from indexing outside the vector below.
        ASSERT_TRUE(writer >= 0 && writer < kWriters);
        // Writers may interleave with each other, but each one's own indexes must arrive as 0, 1,
        // 2 and so on. Its counter says which line is due next.
        EXPECT_EQ(r.condition, line(writer, next[writer]));
        ++next[writer];
    }
}

// Holds one hook call's arguments by value, because the hook receives them as references.
struct DrawnLine {
    Vector3 start;
    Vector3 end;
    Color color;
    float duration;
};

TEST(DebugTest, DrawingReachesTheInstalledHookOnly) {
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 0));  // no overlay yet: nothing happens

    std::vector<DrawnLine> drawn;
    // The hook refers to the local vector, so it must be uninstalled before the test ends; the
    // statics reset below does that.
    Debug::SetDrawLineHook(
        [&drawn](const Vector3& start, const Vector3& end, const Color& color, float duration) {
            drawn.push_back({start, end, color, duration});
        });
    Debug::DrawLine(Vector3(1, 2, 3), Vector3(4, 5, 6), Color::red, 0.5f);
    // A ray is passed on as a line from its start to start plus direction: (1, 2, 3) + (-1, 0.5,
    // 0) = (0, 2.5, 3). Color and duration are left out, so the hook gets white and 0.
    Debug::DrawRay(Vector3(1, 2, 3), Vector3(-1, 0.5f, 0));
    StaticsRegistry::ResetAll();
    // Comes after the reset dropped the hook, so the count below stays at 2.
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 0));

    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].end, Vector3(4, 5, 6));
    EXPECT_TRUE(drawn[0].color.Equals(Color::red));
    EXPECT_EQ(drawn[0].duration, 0.5f);
    EXPECT_EQ(drawn[1].start, Vector3(1, 2, 3));
    EXPECT_EQ(drawn[1].end, Vector3(0, 2.5f, 3));
    EXPECT_TRUE(drawn[1].color.Equals(Color::white));
    EXPECT_EQ(drawn[1].duration, 0.0f);
}

}  // namespace
}  // namespace engine
