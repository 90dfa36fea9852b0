// HTTPS requests of the analytics client: one blocking GET or POST on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace device {

/// One request at a time per call; implementations may be called from several threads at once.
class Http {
public:
    /// The status of a request that could not be started (bad URL or scheme, unknown method).
    static constexpr int32_t SetupFailed = -2000;
    /// The time-out used when a request gives none.
    static constexpr int32_t DefaultTimeoutMs = 10000;
    /// Most body bytes kept; a longer body ends the transfer there.
    static constexpr size_t MaxBodyBytes = size_t{1} << 20;

    /// Called once per request with the HTTP status (0 when no answer arrived, `SetupFailed`) and the
    /// body bytes received.
    using Completion = std::function<void(int32_t status, std::string_view body)>;

    virtual ~Http() = default;

    /// Runs a "GET" or "POST" of `url` (https only, redirects included) and blocks until it is answered,
    /// fails or `timeoutMs` (0 or less: `DefaultTimeoutMs`) has passed; then calls `onComplete` exactly
    /// once, on the calling thread. A POST sends `body` exactly, with no content type of its own.
    virtual void Request(const std::string& url, const std::string& method, std::string_view body,
                         int32_t timeoutMs, const Completion& onComplete) = 0;

    /// The transport every library uses: libcurl with the system's trust store unless a test installed
    /// another.
    static Http& Shared();
    /// Makes `http` the shared transport (null restores the default); returns the previous one.
    static Http* Install(Http* http);
};

/// libcurl, one easy handle per request: certificate and host checks on, redirects followed only to
/// https (at most 10), proxies from the usual environment variables (https_proxy, no_proxy, ...).
class CurlHttp : public Http {
public:
    /// `caFile` names the certificates to trust instead of the system's (empty: the system's).
    explicit CurlHttp(std::string caFile = {});

    void Request(const std::string& url, const std::string& method, std::string_view body, int32_t timeoutMs,
                 const Completion& onComplete) override;

private:
    std::string caFile;
};

/// Test double: records every request and answers each with the scripted status and body.
class RecordingHttp : public Http {
public:
    struct Call {
        std::string url;
        std::string method;
        std::string body;
        int32_t timeoutMs;
    };

    void Request(const std::string& url, const std::string& method, std::string_view body, int32_t timeoutMs,
                 const Completion& onComplete) override;

    /// The answer to every later request.
    void Answer(int32_t status, std::string body);
    std::vector<Call> Calls() const;

private:
    mutable std::mutex mutex;
    std::vector<Call> calls;
    int32_t status = 200;
    std::string answer;
};

}  // namespace device
