// The facade: initialisation, the upload schedule on a scripted clock, the logger's answers and the
// upload pass, over a scripted platform.
#include "game/analytics/TallyvoxImpl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "game/analytics/SyncRequest.h"
#include "game/analytics/TallyvoxSwitches.h"
#include "tests/game/analytics/FacadeTestKit.h"

namespace game {
namespace {

// The tests step a scripted clock in seconds with At and Advance, and run upload passes directly
// through get_SyncThread().Pass(). OnResult feeds in an answer without a request, while the
// scripted platform records real requests and decides how they are answered.
class TallyvoxImplTest : public FacadeTest {};

TEST_F(TallyvoxImplTest, InitialisationNeedsAKeyAndHappensOnce) {
    facade = std::make_unique<TallyvoxImpl>(TallyvoxOptions{false, [](int64_t) {}});
    Stored("logger_url", "https://logger.example/log");
    // A null key leaves the client unstarted, and calls made in that state return -1 or 0 instead
    // of failing. A later Init with a key can still succeed.
    facade->Init(nullptr, "store");
    EXPECT_TRUE(Logged("appKey没有设置,请重新调用init接口"));
    EXPECT_FALSE(facade->get_Initialised());
    EXPECT_EQ(facade->OnSubStart("1.1"), -1);
    EXPECT_EQ(facade->GetParam("a", nullptr, 0, nullptr), 0);

    // An empty channel is only reported; the start goes ahead.
    facade->Init(kKey, "");
    EXPECT_TRUE(Logged("appChannel(渠道)当前为空"));
    ASSERT_TRUE(facade->get_Initialised());
    EXPECT_GT(facade->OnSubStart("1.1"), 0);
    EXPECT_EQ(platform.observerStarts.load(), 1);

    // A repeated Init is refused as a whole: the first key stays and the observer is not started
    // again.
    facade->Init("fedcba9876543210fedcba9876543210", "other");
    EXPECT_TRUE(Logged("# has inited #"));
    EXPECT_EQ(facade->get_AppKey(), kKey);
    EXPECT_EQ(platform.observerStarts.load(), 1);
}

// Only the scheme changes, and the new address goes back into the store as well as into the
// running client.
TEST_F(TallyvoxImplTest, StoredPlainHttpAddressesAreMovedToHttpsAndStoredBack) {
    Stored("config_url", "http://config.example/p");
    Stored("logger_url", "http://logger.example/u");
    Stored("sample_rate", "40");
    TallyvoxImpl& client = Started(false);
    EXPECT_EQ(StoredValue("config_url"), "https://config.example/p");
    EXPECT_EQ(StoredValue("logger_url"), "https://logger.example/u");
    EXPECT_EQ(client.GetLoggerUrl(), "https://logger.example/u");
    EXPECT_EQ(client.get_SampleRate(), 40);
}

TEST_F(TallyvoxImplTest, EventsTwoSecondsApartHoldTheUploadUntilFiveSecondsAfterTheLast) {
    TallyvoxImpl& client = Started();
    for (int i = 1; i <= 10; ++i) {
        At(kStart + 2 * i);
        // Each tap moves the end of the hold to five seconds after itself, and the next check
        // comes after two, so uploads stay blocked throughout. The last tap at 20 frees them at
        // 25.
        EXPECT_TRUE(client.IsUploadBlocked()) << "before event " << i;
        client.OnEvent("tap", "");
    }
    At(kStart + 20 + 4);
    EXPECT_TRUE(client.IsUploadBlocked());
    At(kStart + 20 + 5);
    EXPECT_FALSE(client.IsUploadBlocked());
}

// The purchase at 10 holds until 130, far beyond the five seconds after an ordinary event.
TEST_F(TallyvoxImplTest, APurchaseHoldsUploadsFor120Seconds) {
    TallyvoxImpl& client = Started();
    At(kStart + 10);
    client.OnBuy("store", "gem", 1, "", 0.99f);
    At(kStart + 10 + 119);
    EXPECT_TRUE(client.IsUploadBlocked());
    At(kStart + 10 + 120);
    EXPECT_FALSE(client.IsUploadBlocked());
}

TEST_F(TallyvoxImplTest, FailuresBackOffAndASuccessResetsTheSpacing) {
    TallyvoxImpl& client = Started();
    // By now the hold that follows the start is over, so only the answers below decide.
    At(kStart + 10);
    // Blocked one second before the spacing has passed, free when it has.
    auto spacing = [&](int32_t code, const char* body, int64_t expected) {
        // Each call leaves the clock at the exact end of its hold, so the next answer is timed
        // from there with nothing left over.
        client.OnResult(code, body);
        Advance(expected - 1);
        EXPECT_TRUE(client.IsUploadBlocked()) << expected;
        Advance(1);
        EXPECT_FALSE(client.IsUploadBlocked()) << expected;
    };
    // From the third on, each spacing is the sum of the two before it: 5 + 10 = 15, 10 + 15 = 25,
    // up to 105 + 170 = 275, where it stays.
    for (const int64_t expected : {5, 10, 15, 25, 40, 65, 105, 170, 275, 275, 275}) {
        spacing(500, "", expected);
    }
    // A success is itself followed by five seconds. The next failures start again at 5 and 10,
    // which shows that the series was reset and not merely shortened.
    spacing(200, "OK\r\n", 5);
    spacing(503, "", 5);
    spacing(0, "", 10);
}

TEST_F(TallyvoxImplTest, TheUploadSwitchHoldsUploadsBackWhileEventsAreStillSaved) {
    TallyvoxImpl& client = Started();
    TallyvoxSwitches::set_UploadSwitch(0);
    const std::string file = folder / "tallyvox.dat";
    for (int pass = 0; pass < 5; ++pass) {
        // A minute is longer than the ordinary spacing, so the switch alone can be what holds the
        // upload back.
        Advance(60);
        client.OnEvent("tap", "");
        EXPECT_TRUE(client.get_SyncThread().Pass());
        // Must stop the test if it fails, because file_size throws on a missing file.
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    const auto saved = std::filesystem::file_size(file);
    EXPECT_TRUE(platform.Calls().empty());

    TallyvoxSwitches::set_UploadSwitch(1);
    Advance(60);
    EXPECT_TRUE(client.get_SyncThread().Pass());
    // The first pass after the switch is turned on sends a single request. The size is asserted
    // because the lines below index into the list.
    ASSERT_EQ(platform.Calls().size(), 1u);
    EXPECT_EQ(platform.Calls()[0].method, "POST");
    EXPECT_EQ(platform.Calls()[0].url, "https://logger.example/log");
    EXPECT_GT(saved, 0u);
}

TEST_F(TallyvoxImplTest, AnswersTellSuccessFromFailureAndCarrySettings) {
    struct Case {
        int32_t code;
        const char* body;
        bool success;
        int64_t sampleRate;
    };
    // Codes 200 and 201 succeed only if the last line is a complete "OK\r\n". 199, 400 and 404
    // succeed whatever the body; 302, 307, 408, the 5xx codes and those of 0 or below fail. A rate
    // is read up to the first character that is no digit, so "+30x" gives 30 and nothing gives 0.
    // It is taken over even from a failed answer, as the 70 shows.
    const Case cases[] = {
        {200, "OK\r\n", true, 100},
        {201, "OK\r\n", true, 100},
        {200, "OK", false, 100},
        {200, "", false, 100},
        {200, "NO\r\n", false, 100},
        {200, "OK\r\nsample-rate:50\r\n", true, 50},
        {200, "sample-rate: +30x\r\nOK\r\n", true, 30},
        {200, "sample-rate:\r\nOK\r\n", true, 0},
        {200, "sample-rate:70\r\nOK", false, 70},  // the last line lacks its CR LF
        {404, "", true, 100},
        {400, "whatever", true, 100},
        {199, "", true, 100},
        {302, "", false, 100},
        {307, "", false, 100},
        {408, "", false, 100},
        {500, "OK\r\n", false, 100},
        {503, "", false, 100},
        {599, "", false, 100},
        {0, "", false, 100},
        {-1000, "", false, 100},
        {-2000, "", false, 100},
    };
    TallyvoxImpl& client = Started();
    for (const Case& c : cases) {
        // Puts the rate back to 100, so a case without a setting must still show 100. The console
        // is cleared afterwards, or the success line of this answer would count for the case.
        client.OnResult(200, "sample-rate:100\r\nOK\r\n");
        console.Clear();
        client.OnResult(c.code, c.body);
        EXPECT_EQ(LoggedContaining("events发送成功"), c.success) << c.code << " " << c.body;
        // Checking both lines proves that exactly one of the two outcomes was logged.
        EXPECT_EQ(LoggedContaining("events发送失败"), !c.success) << c.code << " " << c.body;
        EXPECT_EQ(client.get_SampleRate(), c.sampleRate) << c.code << " " << c.body;
        EXPECT_EQ(StoredValue("sample_rate"), std::to_string(c.sampleRate)) << c.body;
    }
    console.Clear();
    client.OnResult(-2000, "");
    EXPECT_TRUE(Logged("http接口调用失败 \"https://logger.example/log\""));
}

TEST_F(TallyvoxImplTest, LoggerAddressLinesAreTrimmedAndAnEmptyOneLastsForTheRun) {
    TallyvoxImpl& client = Started();
    // Blanks on both sides of the address are dropped, in the client and in the store.
    client.OnResult(200, "logger-url:  https://new.example/x  \r\nOK\r\n");
    EXPECT_EQ(client.GetLoggerUrl(), "https://new.example/x");
    EXPECT_EQ(StoredValue("logger_url"), "https://new.example/x");

    // Nothing after the colon empties the address in use but leaves the stored one alone.
    client.OnResult(200, "logger-url:\r\nOK\r\n");
    EXPECT_EQ(client.GetLoggerUrl(), "");
    EXPECT_EQ(StoredValue("logger_url"), "https://new.example/x");
    // Known but empty: a pass makes no request.
    Advance(60);
    EXPECT_TRUE(client.get_SyncThread().Pass());
    EXPECT_TRUE(platform.Calls().empty());

    // Blanks after the colon are treated differently from nothing at all: the stored address is
    // emptied too. The address still counts as known.
    client.OnResult(200, "logger-url:   \r\nOK\r\n");
    EXPECT_TRUE(client.get_LoggerUrlKnown());
    EXPECT_EQ(StoredValue("logger_url"), "");
}

// The body is the same for all five codes, so the code alone decides whether the events are
// dropped or kept for another try.
TEST_F(TallyvoxImplTest, RefusalsCountAsDeliveredWhileRetryableAnswersKeepTheEvents) {
    struct Case {
        int32_t code;
        bool delivered;
    };
    for (const Case c :
         {Case{404, true}, Case{400, true}, Case{200, true}, Case{503, false}, Case{408, false}}) {
        // The old client has to be gone before its file is removed. The next one then starts
        // without events left over from the previous case.
        facade.reset();
        std::filesystem::remove(folder / "tallyvox.dat");
        TallyvoxImpl& client = Started();
        ASSERT_TRUE(client.HasEventsToSend(3)) << c.code;
        // Building the request is what puts the client into the sending state, and OnResult is
        // what ends it, whichever way the answer went.
        ASSERT_FALSE(client.BuildRequest(false).empty());
        EXPECT_TRUE(client.IsSending());
        client.OnResult(c.code, "OK\r\n");
        EXPECT_FALSE(client.IsSending());
        EXPECT_EQ(client.HasEventsToSend(3), !c.delivered) << c.code;
    }
}

// The platform accepts the request but stays silent, so the pass itself must close it; otherwise
// the client would remain in the sending state. It then counts as a first failure, and five
// seconds later a second request goes out.
TEST_F(TallyvoxImplTest, ARequestWithoutAnAnswerEndsAsAFailure) {
    TallyvoxImpl& client = Started();
    platform.OnRequest([](const ScriptedLocalMethod::Call&, const ILocalMethod::HttpCompletion&, int32_t) {
        return true;  // "sent", but no completion ever comes
    });
    At(kStart + 10);
    EXPECT_TRUE(client.get_SyncThread().Pass());
    EXPECT_FALSE(client.IsSending());
    EXPECT_TRUE(Logged("TallyvoxImpl::EndUnansweredRequest: the upload got no answer"));
    EXPECT_TRUE(client.IsUploadBlocked());
    Advance(5);
    EXPECT_TRUE(client.get_SyncThread().Pass());
    EXPECT_EQ(platform.Calls().size(), 2u);
}

TEST_F(TallyvoxImplTest, ARequestThatCannotStartIsAFailureWithItsErrorLine) {
    TallyvoxImpl& client = Started();
    // Returning false means that the request was not started. The client turns that into code
    // -2000 and handles it like any other failed answer.
    platform.OnRequest(
        [](const ScriptedLocalMethod::Call&, const ILocalMethod::HttpCompletion&, int32_t) { return false; });
    At(kStart + 10);
    EXPECT_TRUE(client.get_SyncThread().Pass());
    EXPECT_TRUE(Logged("http接口调用失败 \"https://logger.example/log\""));
    EXPECT_TRUE(Logged("events发送失败,code=-2000"));
    EXPECT_FALSE(client.IsSending());
}

TEST_F(TallyvoxImplTest, NoLockIsHeldWhileARequestRuns) {
    TallyvoxImpl& client = Started();
    // Declared outside the handler because the future of std::async waits in its destructor.
    // Inside, it would block the request until the other thread was done, and a held lock would
    // then hang the test.
    std::future<bool> other;
    platform.OnRequest(
        [&](const ScriptedLocalMethod::Call&, const ILocalMethod::HttpCompletion& complete, int32_t id) {
            // Another thread goes through every lock while this request is on the wire.
            other = std::async(std::launch::async, [&] {
                client.OnEvent("during", "");
                client.IsUploadBlocked();
                client.GetParam("a", nullptr, 0, nullptr);
                return !client.GetLoggerUrl().empty();
            });
            // The time limit turns a held lock into a failed expectation. The handler then
            // returns, and the other thread can finish before get() below.
            const bool done = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            EXPECT_TRUE(done) << "a facade lock was held during the request";
            complete(id, 200, "OK\r\n", 4);
            return true;
        });
    At(kStart + 10);
    EXPECT_TRUE(client.get_SyncThread().Pass());
    EXPECT_TRUE(other.get());
    EXPECT_TRUE(LoggedContaining("events发送成功"));
}

TEST_F(TallyvoxImplTest, ThePassEndsTheThreadOnceTheEndedSessionIsUploaded) {
    TallyvoxImpl& client = Started();
    At(kStart + 10);
    client.OnEnd(-1);
    // One second more than the five that follow an event, so the pass may upload the ended
    // session. It returns false only after that request, which tells the thread to stop.
    Advance(6);
    EXPECT_FALSE(client.get_SyncThread().Pass());
    EXPECT_EQ(platform.Calls().size(), 1u);
    EXPECT_TRUE(Logged("# SyncThread quit #"));
    EXPECT_TRUE(client.ShouldQuit());
}

TEST_F(TallyvoxImplTest, TheApplicationKeyNeverReachesTheLog) {
    // With a parameter address and the switch on, the start also makes a GET, whose query carries
    // the key. Both kinds of request are therefore covered by the search of the log.
    Stored("config_url", "https://config.example/p");
    TallyvoxSwitches::set_OnlineParamsEnabled(true);
    platform.OnRequest(
        [](const ScriptedLocalMethod::Call& call, const ILocalMethod::HttpCompletion& complete, int32_t id) {
            const std::string body = call.method == "GET" ? "" : "OK\r\n";
            complete(id, call.method == "GET" ? 304 : 200, body.c_str(), static_cast<int32_t>(body.size()));
            return true;
        });
    TallyvoxImpl& client = Started();
    At(kStart + 10);
    client.OnEvent("tap", "");
    Advance(10);
    client.get_SyncThread().Pass();
    // The service threads may still be logging, so the lines are searched only once they have
    // ended.
    while (client.get_ServiceThreads() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Without at least two requests the search below could succeed just because little had
    // happened.
    ASSERT_GE(platform.Calls().size(), 2u);
    EXPECT_TRUE(LoggedContaining("events发送成功"));
    for (const auto& line : console.Lines()) {
        EXPECT_EQ(line.message.find(kKey), std::string::npos) << line.message;
    }
}

TEST_F(TallyvoxImplTest, TheParameterAddressGetsItsQueryOrHasItsPlaceholdersFilledAndNothingElse) {
    struct Case {
        std::string stored;
        std::string requested;  // empty: no request
    };
    const std::string key = kKey;
    // An address without a query gets both parameters appended. Otherwise the first two %s take
    // the key and the hash, empty here, and later marks such as %d%n%s stay as plain text. The
    // last address has 18 + 600 = 618 bytes, over the limit of 511, and is not requested.
    const Case cases[] = {
        {"https://c.example/p", "https://c.example/p?appKey=" + key + "&dHash="},
        {"https://c.example/p?k=%s&h=%s&f=%d%n%s", "https://c.example/p?k=" + key + "&h=&f=%d%n%s"},
        {"https://c.example/" + std::string(600, 'a'), ""},
    };
    TallyvoxSwitches::set_OnlineParamsEnabled(true);
    platform.Answer(304, "");
    for (const Case& c : cases) {
        facade.reset();
        // The platform keeps its calls across the cases, so each case is measured against the
        // count before its start.
        const size_t before = platform.Calls().size();
        Stored("config_url", c.stored);
        Started();
        while (facade->get_ServiceThreads() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto calls = platform.Calls();
        if (c.requested.empty()) {
            EXPECT_EQ(calls.size(), before);
            EXPECT_TRUE(Logged("TallyvoxImpl::RunRemoteParams: the address is longer than 511 bytes"));
        } else {
            ASSERT_EQ(calls.size(), before + 1) << c.stored;
            EXPECT_EQ(calls.back().url, c.requested);
        }
    }
}

TEST(SyncRequest, NumbersGrowAndALateCompletionFindsNothing) {
    engine::test::TempFolder folder;
    ScriptedLocalMethod platform(folder.get_Path());
    // The platform is a local object, so the previous one is put back at the end; otherwise a
    // pointer to a destroyed object would stay installed.
    ILocalMethod* previous = ILocalMethod::Install(&platform);
    ILocalMethod::HttpCompletion late;
    int32_t lateId = -1;
    platform.OnRequest(
        [&](const ScriptedLocalMethod::Call&, const ILocalMethod::HttpCompletion& complete, int32_t id) {
            // Keeps the completion without calling it, so both requests return unanswered. The
            // second call overwrites the first, and the late answer below is addressed to the
            // second request.
            late = complete;
            lateId = id;
            return true;
        });
    SyncRequest first;
    first.Get("https://a.example/", nullptr);
    SyncRequest second;
    second.Post("https://a.example/", "body", nullptr);
    EXPECT_EQ(second.get_RequestNumber(), first.get_RequestNumber() + 1);
    EXPECT_EQ(platform.Calls()[1].body, "body");
    // Comes after Post has returned. The request is no longer waiting, so its code stays 0 and its
    // body empty.
    late(lateId, 200, "x", 1);
    EXPECT_EQ(second.get_ResponseCode(), 0);
    EXPECT_EQ(second.get_ResponseBody(), "");

    SyncRequest none;
    none.Get("", nullptr);
    EXPECT_EQ(platform.Calls().size(), 2u);
    // The whole query is replaced by its length: "appKey=SECRET" has 7 + 6 = 13 bytes.
    EXPECT_EQ(SyncRequest::LoggableUrl("https://g.example/resolve?appKey=SECRET"),
              "https://g.example/resolve?<hidden, 13 bytes>");
    ILocalMethod::Install(previous);
}

}  // namespace
}  // namespace game
