// WebRequest against a loopback HTTP server and against files.
#include "engine/system/WebRequest.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Directory.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// The blocking poll the game's download helpers do: spin on isDone until the worker finishes.
void WaitDone(const WebRequest& request) {
    // Has no limit of its own and relies on the request's timeout to end. The request must have
    // been sent already: an unsent one is not done, and this loop would not end.
    while (!request.get_isDone()) {
        std::this_thread::yield();
    }
}

std::unique_ptr<WebRequest> Fetch(const std::string& url,
                                  int32_t timeout = WebRequest::kDefaultTimeoutSeconds) {
    auto request = WebRequest::Get(url);
    // Must come before sending, because set_timeout throws once the request is on its way.
    request->set_timeout(timeout);
    request->SendWebRequest();
    WaitDone(*request);
    return request;
}

// A loopback server: /status/<n> answers n with a body naming it, /silent never answers while the
// test runs, /redirect points at plain http.
class LoopbackServer : public testing::Test {
protected:
    // Routes are registered before the listening thread starts, so the table of handlers does not
    // change while requests are served.
    void SetUp() override {
        server.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            // The first capture group is the number in the path: /status/404 answers with code 404
            // and the body "status 404".
            response.status = std::stoi(request.matches[1]);
            response.set_content("status " + std::string(request.matches[1]), "text/plain");
        });
        server.Get("/bytes", [](const httplib::Request&, httplib::Response& response) {
            // The explicit length of 5 is needed because the first byte is zero; built from the
            // literal alone, the string would be empty.
            response.set_content(std::string("\x00\xff\x01\r\n", 5), "application/octet-stream");
        });
        server.Get("/silent", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock<std::mutex> lock(mutex);
            // Parks the handler until TearDown sets the flag, or for 20 seconds, far beyond the 1
            // second the client allows. Testing the flag as well as the signal covers a false
            // wake-up and a flag set before the wait begins.
            released.wait_for(lock, std::chrono::seconds(20), [this] { return release; });
            response.set_content("late", "text/plain");
        });
        server.Get("/redirect", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(Url("/target"), 302);
        });
        server.Get("/target", [this](const httplib::Request&, httplib::Response& response) {
            // Counted on a server thread and read by the test, hence the atomic.
            ++targetHits;
            response.set_content("target", "text/plain");
        });
        // Binding on the test's thread means the port is known before a test builds its first URL.
        // The listening thread then serves the socket already bound.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { server.listen_after_bind(); });
    }

    // The parked handler has to be let go before the server is stopped and joined; otherwise the
    // join could wait out the rest of its 20 seconds.
    void TearDown() override {
        {
            // Held just for the write and released before the notification, so the woken handler
            // can take the mutex right away.
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        released.notify_all();
        server.stop();
        listener.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // A proxy from the environment must not see loopback requests.
    const test::ScopedEnvironment noProxy{"no_proxy", "127.0.0.1"};
    httplib::Server server;
    std::thread listener;
    int port = 0;
    // Guards the release flag, which the silent handler reads and TearDown writes.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> targetHits{0};
};

struct StatusCase {
    int status;
    bool httpError;
};

TEST_F(LoopbackServer, StatusesAndBodies) {
    // The values meet at the border: 399 still counts as success and 400 is the first HTTP error.
    const StatusCase cases[] = {{200, false}, {201, false}, {399, false},
                                {400, true},  {404, true},  {500, true}};
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.status);
        const auto request = Fetch(Url("/status/" + std::to_string(c.status)));
        // An answer with an error code is still an answer: for 404 the HTTP flag is set and the
        // network flag stays off.
        EXPECT_FALSE(request->get_isNetworkError()) << request->get_error();
        EXPECT_EQ(request->get_isHttpError(), c.httpError);
        EXPECT_EQ(request->get_responseCode(), c.status);
        // An HTTP error keeps the body, so callers must test the error first.
        EXPECT_EQ(request->get_downloadHandler().get_text(), "status " + std::to_string(c.status));
        if (c.httpError) {
            // The message has to contain the code, such as "404"; its wording is left open.
            EXPECT_NE(request->get_error().find(std::to_string(c.status)), std::string::npos)
                << request->get_error();
        } else {
            EXPECT_EQ(request->get_error(), "");
        }
    }
}

TEST_F(LoopbackServer, BinaryBodyArrivesByteForByte) {
    const auto request = Fetch(Url("/bytes"));
    // Compared as raw data, since a zero byte, a byte that is not valid UTF-8 and a line ending
    // are the ones text handling would cut or change.
    EXPECT_EQ(request->get_downloadHandler().get_data(),
              (std::vector<uint8_t>{0x00, 0xff, 0x01, '\r', '\n'}));
}

TEST_F(LoopbackServer, SilentServerTimesOut) {
    // One second keeps the test short while staying well under the handler's own wait.
    const auto request = Fetch(Url("/silent"), 1);
    EXPECT_TRUE(request->get_isNetworkError());
    EXPECT_FALSE(request->get_isHttpError());
    EXPECT_NE(request->get_error(), "");
    // No status line arrived, so the code stays 0 and the failure shows as a network error.
    EXPECT_EQ(request->get_responseCode(), 0);
    EXPECT_TRUE(request->get_downloadHandler().get_data().empty());
}

TEST_F(LoopbackServer, RedirectToPlainHttpIsRefused) {
    const auto request = Fetch(Url("/redirect"));
    EXPECT_TRUE(request->get_isNetworkError());
    EXPECT_NE(request->get_error(), "");
    EXPECT_EQ(request->get_downloadHandler().get_text(), "");
    // Shows that the client did not contact the target at all, and did not merely discard its
    // answer.
    EXPECT_EQ(targetHits.load(), 0);
}

TEST_F(LoopbackServer, RequestIsSentOnceAndFrozenAfterwards) {
    auto request = WebRequest::Get(Url("/status/200"));
    EXPECT_FALSE(request->get_isDone());
    request->SendWebRequest();
    // Neither refused call waits for the worker first, so the request is closed to changes from
    // the moment it is sent. The first sending goes on undisturbed and still ends with 200.
    EXPECT_THROW(request->SendWebRequest(), InvalidOperationError);
    EXPECT_THROW(request->set_timeout(5), InvalidOperationError);
    WaitDone(*request);
    EXPECT_EQ(request->get_responseCode(), 200);
}

struct FileCase {
    const char* what;
    std::string url;
    bool networkError;
    std::string body;
};

TEST(WebRequestFileTest, FileAddressesAndPaths) {
    // Must outlive the loop, as the requests read from this folder.
    const test::TempFolder temp;
    File::WriteAllText(temp / "data file.json", "{\"a\": 1}");
    // The first three bytes are the UTF-8 byte-order mark; get_text leaves them out and returns
    // "hi".
    File::WriteAllBytes(temp / "bom.txt", std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 'h', 'i'});
    Directory::CreateDirectory(temp / "folder");
    // The name contains a space on purpose: the raw form and the form with %20 must both reach
    // this one file.
    const std::string path = temp / "data file.json";

    const FileCase cases[] = {
        {"plain path", path, false, "{\"a\": 1}"},
        {"file URL", "file://" + path, false, "{\"a\": 1}"},
        {"file URL with localhost", "file://localhost" + path, false, "{\"a\": 1}"},
        {"percent-encoded name", "file://" + (temp / "data%20file.json"), false, "{\"a\": 1}"},
        {"single-slash file URL", "file:" + path, false, "{\"a\": 1}"},
        {"text drops a byte-order mark", temp / "bom.txt", false, "hi"},
        {"missing file", temp / "missing.json", true, ""},
        {"missing file URL", "file://" + (temp / "missing.json"), true, ""},
        {"folder", temp / "folder", true, ""},
        {"file URL naming another host", "file://elsewhere" + path, true, ""},
        {"unsupported protocol", "ftp://127.0.0.1/data.json", true, ""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto request = Fetch(c.url);
        EXPECT_EQ(request->get_isNetworkError(), c.networkError) << request->get_error();
        EXPECT_FALSE(request->get_isHttpError());
        // The error text is empty exactly when the row expects no network error.
        EXPECT_EQ(request->get_error().empty(), !c.networkError);
        // Reading a file involves no HTTP status, so the code is 0 on success too and cannot be
        // used to tell success from failure.
        EXPECT_EQ(request->get_responseCode(), 0);
        EXPECT_EQ(request->get_downloadHandler().get_text(), c.body);
    }
}

TEST(WebRequestFileTest, EmptyUrlIsRefused) {
    // Thrown by Get itself, so there is no request to send or wait for.
    EXPECT_THROW(WebRequest::Get(""), ArgumentError);
}

}  // namespace
}  // namespace engine
