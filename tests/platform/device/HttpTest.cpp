// CurlHttp against loopback HTTPS servers with certificates made for the test.
#include "platform/device/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "tests/support/LoopbackHttps.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace device {
namespace {

struct Result {
    int32_t status = -1;
    std::string body;
    int calls = 0;
};

using engine::test::LoopbackHttpsServer;
using engine::test::MakeLoopbackCertificate;

class CurlHttpTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new engine::test::TempFolder();
        ready = MakeLoopbackCertificate(*folder / "trusted.pem", *folder / "trusted.key") &&
                MakeLoopbackCertificate(*folder / "stranger.pem", *folder / "stranger.key");
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(ready) << "the openssl tool could not make the test certificates";
        trusted = std::make_unique<LoopbackHttpsServer>(*folder / "trusted.pem", *folder / "trusted.key");
        auto& s = trusted->server;
        s.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            response.set_content("status " + std::string(request.matches[1]), "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.status = 201;
            const std::string seen = "[" + request.get_header_value("Content-Type") + "][" +
                                     request.get_header_value("Expect") + "]";
            response.set_content(seen + request.body, "application/octet-stream");
        });
        s.Get("/to-http", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(trusted->Url("/target", "http"), 302);
        });
        s.Get("/to-https", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(trusted->Url("/target"), 302);
        });
        s.Get("/target", [this](const httplib::Request&, httplib::Response& response) {
            ++targetHits;
            response.set_content("target", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(Http::MaxBodyBytes + 10, 'b'), "text/plain");
        });
        s.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        ASSERT_TRUE(trusted->Start());
    }

    Result Fetch(const std::string& url, const std::string& method = "GET", std::string_view body = {},
                 int32_t timeoutMs = 5000) {
        Result result;
        http.Request(url, method, body, timeoutMs, [&result](int32_t status, std::string_view text) {
            result.status = status;
            result.body = std::string(text);
            ++result.calls;
        });
        EXPECT_EQ(result.calls, 1) << "completion exactly once";
        return result;
    }

    static engine::test::TempFolder* folder;
    static bool ready;
    // Loopback requests must not go to a proxy from the environment.
    const engine::test::ScopedEnvironment noProxy{"no_proxy", "127.0.0.1"};
    CurlHttp http{*folder / "trusted.pem"};
    std::unique_ptr<LoopbackHttpsServer> trusted;
    std::atomic<int> targetHits{0};
    std::atomic<int> requests{0};
};

engine::test::TempFolder* CurlHttpTest::folder = nullptr;
bool CurlHttpTest::ready = false;

TEST_F(CurlHttpTest, GetGivesTheStatusAndBody) {
    for (int status : {200, 204, 404, 500, 503}) {
        SCOPED_TRACE(status);
        const Result r = Fetch(trusted->Url("/status/" + std::to_string(status)));
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, status == 204 ? "" : "status " + std::to_string(status));
    }
}

TEST_F(CurlHttpTest, PostSendsTheBodyByteForByteWithoutAContentType) {
    const std::string body("log=AAEC\x00\xff\r\n+/=", 16);
    const Result r = Fetch(trusted->Url("/echo"), "POST", body);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "[][]" + body);
    EXPECT_EQ(Fetch(trusted->Url("/echo"), "POST").body, "[][]");
}

TEST_F(CurlHttpTest, RedirectsAreFollowedOnlyToHttps) {
    const Result refused = Fetch(trusted->Url("/to-http"));
    EXPECT_EQ(refused.status, 302);  // the last answer that came; the plain address is never asked
    EXPECT_EQ(targetHits.load(), 0);
    const Result followed = Fetch(trusted->Url("/to-https"));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "target");
    EXPECT_EQ(targetHits.load(), 1);
}

TEST_F(CurlHttpTest, AnUntrustedCertificateIsRefused) {
    LoopbackHttpsServer stranger(*folder / "stranger.pem", *folder / "stranger.key");
    std::atomic<int> strangerRequests{0};
    stranger.server.Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++strangerRequests;
        response.set_content("secret", "text/plain");
    });
    ASSERT_TRUE(stranger.Start());
    const Result r = Fetch(stranger.Url("/"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(strangerRequests.load(), 0);
    // The system's trust store does not know the test's certificate either.
    CurlHttp system;
    int32_t status = -1;
    system.Request(trusted->Url("/status/200"), "GET", {}, 5000,
                   [&](int32_t s, std::string_view) { status = s; });
    EXPECT_EQ(status, 0);
}

TEST_F(CurlHttpTest, ASilentServerTimesOutWithStatus0) {
    // Accepts connections (the kernel's backlog) but never reads or answers.
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    const Result r = Fetch(url, "GET", {}, 300);
    ::close(listening);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
}

TEST_F(CurlHttpTest, RequestsThatCannotStartFailWithoutAConnection) {
    const std::string cases[][2] = {
        {"PUT", trusted->Url("/status/200")},
        {"get", trusted->Url("/status/200")},
        {"", trusted->Url("/status/200")},
        {"GET", trusted->Url("/status/200", "http")},
        {"GET", ""},
        {"GET", "https://"},
        {"POST", "ftp://127.0.0.1/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0] + " " + c[1]);
        const Result r = Fetch(c[1], c[0]);
        EXPECT_EQ(r.status, Http::SetupFailed);
        EXPECT_EQ(r.body, "");
    }
    EXPECT_EQ(requests.load(), 0);
}

TEST_F(CurlHttpTest, BodiesAreCutAtTheCap) {
    const Result r = Fetch(trusted->Url("/big"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), Http::MaxBodyBytes);
}

}  // namespace
}  // namespace device
