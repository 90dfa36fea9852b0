// The client against a loopback HTTPS service: the gate, the logger's upload and the remote parameters.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "game/analytics/Base64Codec.h"
#include "game/analytics/TallyvoxImpl.h"
#include "game/analytics/TallyvoxSettings.h"
#include "game/analytics/TallyvoxSwitches.h"
#include "platform/device/Http.h"
#include "tests/game/analytics/FacadeTestKit.h"
#include "tests/game/analytics/ParamCipherKit.h"
#include "tests/game/analytics/RequestReader.h"
#include "tests/support/LoopbackHttps.h"

namespace game {
namespace {

using params::EncryptedSet;
using params::kParamIv;
using params::kParamKey;

// One scripted answer of a route.
struct Answer {
    int status;
    std::string body;
};

// Nothing between the client and the service is faked: the scripted platform only records each
// request and passes it to `http`, which sends it to the loopback server. Handlers, service
// threads and the test body touch `scripted`, `received` and `waits` from different threads, so
// access to them goes through `mutex` while threads may still be running.
class EndToEndTest : public FacadeTest {
protected:
    static void SetUpTestSuite() {
        certificates = new engine::test::TempFolder();
        // Only the outcome is kept here, and `SetUp` asserts on it, so a failed certificate shows
        // up as a failure of each test.
        ready = engine::test::MakeLoopbackCertificate(*certificates / "cert.pem", *certificates / "key.pem");
    }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(ready) << "the openssl tool could not make a certificate";
        FacadeTest::SetUp();
        // Without this the platform would answer each request itself with its canned status and
        // body, and the server would see nothing.
        platform.passThrough = true;
        previousHttp = device::Http::Install(&http);
        server = std::make_unique<engine::test::LoopbackHttpsServer>(*certificates / "cert.pem",
                                                                     *certificates / "key.pem");
        // The handlers outlive this loop, so they capture `path` by value; it points at a string
        // literal, which stays valid.
        for (const char* path : {"/resolve", "/config"}) {
            server->server.Get(path,
                               [this, path](const httplib::Request& request, httplib::Response& response) {
                                   Serve(path, request, response);
                               });
        }
        server->server.Post("/logger", [this](const httplib::Request& request, httplib::Response& response) {
            Serve("/logger", request, response);
        });
        ASSERT_TRUE(server->Start());
        TallyvoxSettings::Configure({server->Url(""), kParamKey, kParamIv});
    }
    void TearDown() override {
        // The order matters. The facade goes first because its wait callback captures this fixture
        // and its requests need the server. The server goes next, while the mutex and queues its
        // handlers use still exist; as a member declared before them, it would otherwise be
        // destroyed after them. Only then are the previous transport and the base fixture's
        // installations put back.
        facade.reset();
        server.reset();
        device::Http::Install(previousHttp);
        FacadeTest::TearDown();
    }

    void Serve(const std::string& path, const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> hold(mutex);
        // An absent query parameter is recorded as empty text, so a test cannot tell it from one
        // sent with an empty value.
        received.push_back({path, request.params.count("appKey") ? request.get_param_value("appKey") : "",
                            request.params.count("dHash") ? request.get_param_value("dHash") : "",
                            request.body});
        // A route with no script answers 404, yet its request is still recorded.
        Answer answer{404, ""};
        auto& queue = scripted[path];
        if (!queue.empty()) {
            answer = queue.front();
            // The last answer is never removed, so it repeats for further requests. With 500, 500,
            // 200 the third request gets 200, and so would a fourth.
            if (queue.size() > 1) {
                queue.erase(queue.begin());
            }
        }
        response.status = answer.status;
        response.set_content(answer.body, "text/plain");
    }
    void Script(const std::string& path, std::vector<Answer> answers) {
        std::lock_guard<std::mutex> hold(mutex);
        scripted[path] = std::move(answers);
    }

    struct Received {
        std::string path, appKey, hash, body;
    };
    std::vector<Received> Requests(const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex);
        // Returns copies made under the lock, so the caller can inspect them while the server goes
        // on recording.
        std::vector<Received> matching;
        for (const Received& r : received) {
            if (r.path == path) {
                matching.push_back(r);
            }
        }
        return matching;
    }

    /// A facade with its upload passes run by hand, recording the waits its service threads ask for.
    TallyvoxImpl& Make() {
        TallyvoxOptions options;
        options.syncThread = false;
        // The wait is noted and returns at once, so a retry delay costs no real time; the scripted
        // clock does not move either.
        options.serviceWait = [this](int64_t ms) {
            std::lock_guard<std::mutex> hold(mutex);
            waits.push_back(ms);
        };
        facade = std::make_unique<TallyvoxImpl>(options);
        return *facade;
    }
    /// Waits (at most 20 s) until the gate and remote-parameter threads have ended.
    bool ServicesEnd() {
        for (int i = 0; i < 2000 && facade->get_ServiceThreads() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // False means the time ran out with a thread still running, so callers assert on it before
        // they look at the results.
        return facade->get_ServiceThreads() == 0;
    }
    std::string Param(const char* key) {
        // The first call passes no buffer and only asks for the length; the second fills a string
        // of that size. A negative result is shown in angle brackets, such as `<-1>`, so it cannot
        // be confused with an empty value.
        const int32_t length = facade->GetParam(key, nullptr, 0, nullptr);
        if (length < 0) {
            return "<" + std::to_string(length) + ">";
        }
        std::string value(static_cast<size_t>(length), '\0');
        facade->GetParam(key, value.data(), length, nullptr);
        return value;
    }

    static engine::test::TempFolder* certificates;
    static bool ready;
    // This initialiser reads `certificates`, so the fixture can only be constructed after
    // `SetUpTestSuite` has run.
    device::CurlHttp http{*certificates / "cert.pem"};
    device::Http* previousHttp = nullptr;
    std::unique_ptr<engine::test::LoopbackHttpsServer> server;
    std::mutex mutex;
    std::map<std::string, std::vector<Answer>> scripted;
    std::vector<Received> received;
    std::vector<int64_t> waits;
};

engine::test::TempFolder* EndToEndTest::certificates = nullptr;
bool EndToEndTest::ready = false;

TEST_F(EndToEndTest, TheGateNamesTheLoggerWhichReceivesARequestTheReaderAccepts) {
    Script("/resolve", {{500, ""},
                        {500, ""},
                        {200, R"({"logger-url":")" + server->Url("/logger") + R"(","config-url":")" +
                                  server->Url("/config") + R"(","channel":"gate-channel"})"}});
    Script("/logger", {{200, "OK\r\nsample-rate:90\r\n"}});
    TallyvoxImpl& client = Make();
    client.Init(kKey, "store");
    ASSERT_TRUE(ServicesEnd());
    const auto gate = Requests("/resolve");
    ASSERT_EQ(gate.size(), 3u);
    // Three attempts leave two gaps, hence two recorded waits; the successful third asks for none.
    EXPECT_EQ(gate[0].appKey, kKey);
    // The second attempt 5 s after the first, the third another 5 s later.
    EXPECT_EQ(waits, (std::vector<int64_t>{5000, 5000}));
    EXPECT_TRUE(client.get_LoggerUrlKnown());
    EXPECT_EQ(StoredValue("logger_url"), server->Url("/logger"));
    EXPECT_EQ(StoredValue("config_url"), server->Url("/config"));
    EXPECT_EQ(StoredValue("channel"), "gate-channel");
    EXPECT_TRUE(Requests("/config").empty());  // remote parameters are not enabled

    Advance(10);
    // The facade was made without its upload thread, so the pass runs here on the test's own
    // thread and its effects can be checked straight away.
    ASSERT_TRUE(client.get_SyncThread().Pass());
    const auto uploads = Requests("/logger");
    ASSERT_EQ(uploads.size(), 1u);
    std::vector<uint8_t> bytes;
    ASSERT_GT(Base64Decode(bytes, uploads[0].body), 0);
    const requests::Request request = requests::ReadRequest(bytes);
    EXPECT_EQ(request.appKey, kKey);
    EXPECT_EQ(request.channel, "gate-channel");
    ASSERT_FALSE(request.events.empty());
    // `rfind` with position 0 matches only at the beginning, so this is a prefix test.
    EXPECT_EQ(request.events[0].rfind("start ", 0), 0u) << request.events[0];
    EXPECT_TRUE(LoggedContaining("events发送成功, code=200"));
    // The rate comes from the second line of the logger's scripted answer, `sample-rate:90`.
    EXPECT_EQ(client.get_SampleRate(), 90);
    EXPECT_FALSE(client.HasEventsToSend(3));
}

TEST_F(EndToEndTest, RemoteParametersAreDecryptedKeptAcross304AndFetchedAtMostOncePer900Seconds) {
    // With a logger address already stored no gate runs, so the config address the gate would have
    // supplied has to be stored too.
    Stored("logger_url", server->Url("/logger"));
    Stored("config_url", server->Url("/config"));
    TallyvoxSwitches::set_OnlineParamsEnabled(true);
    // The hash is the service's text: it goes back as one query value, whatever it holds.
    const std::string hash = "h1&appKey=other#x";
    // One answer for each expected fetch: a readable set, a 304, a set encrypted with different
    // arguments so that it cannot be read, and text that is not JSON.
    Script("/config",
           {{200, R"({"dHash":")" + hash + R"(","data":")" +
                      EncryptedSet(R"({"alpha":"1","":"skipped","beta":"","gamma":7})") + R"("})"},
            {304, ""},
            {200, R"({"dHash":"h2","data":")" + EncryptedSet(R"({"alpha":"2"})", kParamIv) + R"("})"},
            {200, "not json"}});
    TallyvoxImpl& client = Make();
    client.Init(kKey, "store");
    ASSERT_TRUE(ServicesEnd());
    ASSERT_EQ(Requests("/config").size(), 1u);
    EXPECT_EQ(Requests("/config")[0].appKey, kKey);
    EXPECT_EQ(Requests("/config")[0].hash, "");
    EXPECT_EQ(Param("alpha"), "1");
    EXPECT_EQ(Param("beta"), "");
    EXPECT_EQ(Param("gamma"), "");  // not a string: stored empty
    EXPECT_EQ(Param(""), "<-3>");
    // `skipped` is the value under the empty key, not a key itself, so looking it up finds
    // nothing.
    EXPECT_EQ(Param("skipped"), "<-1>");
    // The four are `alpha`, the empty key, `beta` and `gamma`: the empty key is counted and logged
    // although `GetParam` refuses it.
    EXPECT_TRUE(Logged("[更新4条在线参数]"));
    EXPECT_TRUE(Logged("key= value=<hidden, 7 bytes>"));
    EXPECT_TRUE(Logged("key=alpha value=<hidden, 1 bytes>"));
    for (const auto& line : console.Lines()) {
        EXPECT_EQ(line.message.find("skipped"), std::string::npos) << line.message;
    }
    EXPECT_TRUE(Requests("/resolve").empty());  // a stored logger address: no gate

    // Ten minutes later a new session asks nothing; after fifteen the stored hash goes along.
    auto newSession = [&](int64_t seconds) {
        // Waiting for the service threads settles the request count before the caller checks it. A
        // failed assertion in here leaves only the lambda, not the test.
        client.OnEnd(-1);
        Advance(seconds);
        client.OnStart(-1);
        ASSERT_TRUE(ServicesEnd());
    };
    newSession(600);
    EXPECT_EQ(Requests("/config").size(), 1u);
    // 600 + 301 makes 901 seconds since the first fetch, so the session in between did not restart
    // the interval.
    newSession(301);
    ASSERT_EQ(Requests("/config").size(), 2u);
    // Sent unescaped, the hash would arrive as `h1`, followed by a second `appKey` and a fragment.
    // Getting it back whole, with the right key beside it, shows that it was escaped.
    EXPECT_EQ(Requests("/config")[1].hash, hash);
    EXPECT_EQ(Requests("/config")[1].appKey, kKey);
    EXPECT_EQ(Param("alpha"), "1");

    // Answers that cannot be read keep the set and its hash.
    newSession(900);
    // Decrypting with the wrong key usually fails on the padding, but can by chance pass and give
    // bytes that are not JSON, so either message is accepted.
    EXPECT_TRUE(LoggedContaining("AES cbc decryption error") || LoggedContaining("is not a JSON object"));
    newSession(900);
    // Exactly 900 seconds is enough for a new fetch: the four requests fall at 0, 901, 1801 and
    // 2701 seconds.
    ASSERT_EQ(Requests("/config").size(), 4u);
    // The unreadable third answer carried `h2`; the first hash still being sent shows that a hash
    // is replaced only together with its set.
    EXPECT_EQ(Requests("/config")[3].hash, hash);
    EXPECT_EQ(Param("alpha"), "1");
    EXPECT_TRUE(
        Logged("TallyvoxImpl::ApplyRemoteParams: the answer cannot be read; the parameters are kept"));
}

}  // namespace
}  // namespace game
