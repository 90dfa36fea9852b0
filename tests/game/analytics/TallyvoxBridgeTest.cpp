// The game's bridge and the log hook: one start, thin wrappers, and one error per distinct report.
#include "game/analytics/TallyvoxBridge.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Runtime.h"
#include "game/analytics/AppConfig.h"
#include "game/analytics/AppEvents.h"
#include "game/analytics/TallyvoxImpl.h"
#include "game/analytics/TallyvoxLogHook.h"
#include "tests/game/analytics/FacadeTestKit.h"
#include "tests/support/LogCapture.h"

namespace game {
namespace {

using engine::LogType;

// Reports are told apart by their stack as well as their message. The hook is reached through
// static calls, so the test first expects an empty queue and drains it again at the end.
TEST(TallyvoxLogHook, TheSameReportCountsAgainWhileAnotherStackIsANewReport) {
    EXPECT_EQ(TallyvoxLogHook::TakeNextReport().count, 0);
    // A count of 0 also belongs to a report seen once, so the missing message is what marks an
    // empty queue.
    EXPECT_FALSE(TallyvoxLogHook::TakeNextReport().message.has_value());
    for (int i = 0; i < 3; ++i) {
        // The first call makes the report and the two after it only raise its count, hence the 2
        // expected below.
        TallyvoxLogHook::OnLogMessage("boom", "  at A\n  at B\n", LogType::Exception);
    }
    TallyvoxLogHook::OnLogMessage("boom", "  at A\n  at C\n", LogType::Assert);
    // These levels must leave nothing behind; otherwise "other" would turn up as a third report.
    for (const LogType ignored : {LogType::Error, LogType::Warning, LogType::Log}) {
        TallyvoxLogHook::OnLogMessage("other", "", ignored);
    }
    const LogReport first = TallyvoxLogHook::TakeNextReport();
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(first.type, "Exception");
    EXPECT_EQ(first.message, "boom");
    EXPECT_EQ(first.stackTrace, "  at A\n  at B\n");
    const LogReport second = TallyvoxLogHook::TakeNextReport();
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(second.type, "Assert");
    const LogReport none = TallyvoxLogHook::TakeNextReport();
    EXPECT_EQ(none.count, 0);
    EXPECT_FALSE(none.type.has_value());
    EXPECT_FALSE(none.stackTrace.has_value());
}

// The first two texts differ in message and indentation but share their stack lines, so their
// codes match. Changing one stack line changes the code, and a report with no stack still gets a
// code other than 0.
TEST(TallyvoxLogHook, TheReportTextIsCodedByItsStackLines) {
    const uint64_t a =
        AppEvents::getErrorCode(TallyvoxLogHook::FormatReport("boom", "  at A [x]\n  at B [x]\n"));
    const uint64_t again =
        AppEvents::getErrorCode(TallyvoxLogHook::FormatReport("other", "at A [x]\nat B [x]"));
    const uint64_t b =
        AppEvents::getErrorCode(TallyvoxLogHook::FormatReport("boom", "  at A [x]\n  at C [x]\n"));
    const uint64_t bare = AppEvents::getErrorCode(TallyvoxLogHook::FormatReport("line one\nline two", ""));
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, b);
    EXPECT_NE(bare, 0u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The line break inside the message becomes a space, which keeps the message on the first
    // line.
    EXPECT_EQ(
        TallyvoxLogHook::FormatReport("line one\nline two", "").rfind("line one line two\n(NULL)\n(\n", 0),
        0u);
}

// Both sources feed one queue in the order of arrival. An unhandled exception gets a type of its
// own, and its message is joined from type name and text as "ArgumentError: bad".
TEST(TallyvoxLogHook, EnabledItHearsTheEngineLogAndUnhandledExceptions) {
    engine::test::LogCapture capture;
    TallyvoxLogHook::Enable();
    engine::Log::Write(LogType::Exception, "NullReferenceError: x", "  at Update\n");
    capture.Expect(LogType::Exception, "NullReferenceError");
    engine::UnhandledExceptionInfo info;
    info.typeName = "ArgumentError";
    info.message = "bad";
    info.stackTrace = "  at Worker\n";
    engine::Runtime::UnhandledException().Invoke(info);
    const LogReport logged = TallyvoxLogHook::TakeNextReport();
    EXPECT_EQ(logged.message, "NullReferenceError: x");
    const LogReport unhandled = TallyvoxLogHook::TakeNextReport();
    EXPECT_EQ(unhandled.type, "UnhandledException");
    EXPECT_EQ(unhandled.message, "ArgumentError: bad");
    EXPECT_EQ(unhandled.stackTrace, "  at Worker\n");
}

class TallyvoxBridgeTest : public FacadeTest {
protected:
    TallyvoxBridgeTest() : FacadeTest(false) {}
    void SetUp() override {
        // With this style a death-test child runs the program again from its start instead of
        // going on from a fork, which is unreliable once threads exist.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        FacadeTest::SetUp();
        Stored("logger_url", "https://logger.example/log");
    }
    // Matches by prefix because the rest of a console line, such as an error's text, may vary.
    int CountStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const auto& line : console.Lines()) {
            count += line.message.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

// A second Init changes nothing, so a process can show only one start. Running in a child keeps
// that start away from the other tests.
TEST_F(TallyvoxBridgeTest, TheClientStartsOnceAndTheSameExceptionIsOneErrorEvent) {
    EXPECT_IN_CHILD({
        engine::test::LogCapture capture;
        TallyvoxBridge::Init(kKey, "store");
        TallyvoxBridge::Init("fedcba9876543210fedcba9876543210", "other");
        EXPECT_TRUE(TallyvoxBridge::get_started());
        EXPECT_EQ(capture.Count(LogType::Log, "TallyvoxBridge::Init: already started"), 1);
        EXPECT_EQ(Count("# sdk init #"), 1);

        TallyvoxBridge::OnSubStart("1.1");
        TallyvoxBridge::OnPassFail(1);
        TallyvoxBridge::OnSubEnd("1.1");
        EXPECT_TRUE(Logged("[事件] onPassFail pass=1"));

        TallyvoxBridge::EnableCrashCapture();
        for (int i = 0; i < 3; ++i) {
            // Three equal exceptions give one onError line; the two repeats remain as the count of
            // 2 read from the hook below.
            engine::Log::Write(LogType::Exception, "boom", "  at Update\n  at Frame\n");
        }
        capture.Expect(LogType::Exception, "boom");
        EXPECT_EQ(CountStartingWith("[事件] onError type=Exception"), 1);
        EXPECT_EQ(TallyvoxLogHook::TakeNextReport().count, 2);

        TallyvoxImpl* client = TallyvoxImpl::get_Current();
        ASSERT_NE(client, nullptr);
        client->FlushEvents();
        AppEvents stored;
        stored.init(kKey, "1.0", "store", "", "", "", "", "", "", "", "", folder / "tallyvox.dat");
        int errors = 0;
        for (const EventRecord& e : stored.get_Events()) {
            // Counts what a second AppEvents loads from the file after FlushEvents, so the single
            // error is proven in storage and not just in the running client.
            errors += e.name == "error" && e.text2 == "Exception" ? 1 : 0;
        }
        EXPECT_EQ(errors, 1);
    });
}

// The file is saved before Init so that the starting client finds it. A stored empty value is
// returned as it is; an unknown name, an empty name or a client not yet started gives the
// fallback.
TEST_F(TallyvoxBridgeTest, OnlineParametersFallBackOnlyWhenThereIsNoValue) {
    EXPECT_IN_CHILD({
        EXPECT_EQ(TallyvoxBridge::GetOnlineParam("name", "fallback"), "fallback");
        {
            AppConfig stored;
            stored.Load(kKey, folder / "appconfig.dat");
            stored.Set("appKey", kKey);
            stored.Set("empty", "");
            stored.Set("name", "value");
            stored.Save();
        }
        TallyvoxBridge::Init(kKey, "store");
        EXPECT_EQ(TallyvoxBridge::GetOnlineParam("name", "fallback"), "value");
        EXPECT_EQ(TallyvoxBridge::GetOnlineParam("empty", "fallback"), "");
        EXPECT_EQ(TallyvoxBridge::GetOnlineParam("unknown", "fallback"), "fallback");
        EXPECT_EQ(TallyvoxBridge::GetOnlineParam("", "fallback"), "fallback");
    });
}

}  // namespace
}  // namespace game
