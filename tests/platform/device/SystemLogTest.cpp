// SystemLog: the standard-error copy's line form, the shared logger and the one-time opening.
#include "platform/device/SystemLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MemoryLogSink.h"
#include "engine/base/ScriptedClock.h"

namespace device {
namespace {

TEST(Syslog, CopyLineHasUtcMillisecondsIdentityAndLevelName) {
    struct Case {
        int64_t micros;
        int32_t level;
        const char* line;
    };
    const Case cases[] = {
        {1700000000123456, LevelWarning, "2023-11-14 22:13:20.123Z VarkelSDK [Warning] - hi"},
        {0, LevelError, "1970-01-01 00:00:00.000Z VarkelSDK [Error] - hi"},
        {999, LevelInfo, "1970-01-01 00:00:00.000Z VarkelSDK [Info] - hi"},
        {-1000, LevelInfo, "1969-12-31 23:59:59.999Z VarkelSDK [Info] - hi"},
        {5000000, 42, "1970-01-01 00:00:05.000Z VarkelSDK [Unknown] - hi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Syslog::CopyLine(c.micros, "VarkelSDK", c.level, "hi"), c.line);
    }
}

TEST(Syslog, CopiesEveryLineThroughTheEngineLog) {
    engine::ScriptedClock clock(int64_t{86400} * 1000000 + 7000);
    engine::Clock::ScopedSource pinned(clock);
    auto sink = std::make_shared<engine::MemoryLogSink>();
    engine::Log::AddSink(sink);
    const bool stderrWas = engine::Log::get_StderrEnabled();
    engine::Log::set_StderrEnabled(false);
    {
        Syslog log;
        log.Open("Ident", "facility text");
        log.Write(LevelError, "first");
        log.Write(LevelInfo, std::string(3000, 'q'));
        Syslog quiet(false);
        quiet.Write(LevelInfo, "not copied");
    }
    engine::Log::set_StderrEnabled(stderrWas);
    engine::Log::RemoveSink(sink);
    const auto entries = sink->get_Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].condition, "1970-01-02 00:00:00.007Z Ident [Error] - first");
    EXPECT_EQ(entries[1].condition, "1970-01-02 00:00:00.007Z Ident [Info] - " + std::string(3000, 'q'));
}

TEST(SystemLog, SharedLoggerCanBeReplacedAndOpensOncePerLogger) {
    RecordingSystemLog recording;
    SystemLog* previous = SystemLog::Install(&recording);
    EXPECT_EQ(&SystemLog::Shared(), &recording);
    SystemLog::Shared().Open("A", "a");
    SystemLog::Shared().Open("B", "b");
    SystemLog::Shared().Write(LevelWarning, "w");
    EXPECT_EQ(recording.Openings(), std::vector<std::string>{"A / a"});
    ASSERT_EQ(recording.Lines().size(), 1u);
    EXPECT_EQ(recording.Lines()[0].level, LevelWarning);
    EXPECT_EQ(SystemLog::Install(previous), &recording);
    EXPECT_NE(&SystemLog::Shared(), &recording);
}

TEST(SystemLog, TheSharedLoggerStillWritesWhileTheProcessExits) {
    // Threads of the client may log while exit runs the destructors of statics. A handler registered
    // before the shared logger exists runs after everything made later is destroyed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] {
                SystemLog& log = SystemLog::Shared();
                log.Open("VarkelSDK", "VarkelSDK log Facility");
                log.Write(LevelInfo, "written while the process exits");
                std::_Exit(0);
            });
            SystemLog::Shared().Write(LevelInfo, "before exit");
            std::exit(1);
        },
        testing::ExitedWithCode(0), "VarkelSDK \\[Info\\] - written while the process exits");
}

}  // namespace
}  // namespace device
