// Downloads of a URL or a file on a worker thread, polled from the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Thread.h"
#include "engine/system/DownloadHandler.h"

namespace engine {

/// One GET. `http:` and `https:` go through libcurl with certificate checks, following redirects only
/// to `https:`; `file:` URLs and plain paths read the file. Results are published all at once when
/// `isDone` turns true, so a poll that sees it done reads a complete result; before that every result
/// reads empty. Not copyable; destroying a request that is still running cancels it.
class WebRequest {
public:
    static constexpr int32_t kDefaultTimeoutSeconds = 30;

    /// A request for `url`, not yet sent. An empty URL raises `ArgumentError`.
    static std::unique_ptr<WebRequest> Get(std::string url);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// Starts the transfer on a worker thread; a second call raises `InvalidOperationError`.
    void SendWebRequest();

    /// The URL given to `Get`.
    const std::string& get_url() const { return url; }
    /// Seconds the whole transfer may take (30 by default; below 1 means the default). Changing it
    /// after `SendWebRequest` raises `InvalidOperationError`.
    int32_t get_timeout() const { return timeoutSeconds; }
    void set_timeout(int32_t value);

    /// Whether the transfer has finished, successfully or not. Any thread.
    bool get_isDone() const;
    /// The transfer failed: no connection, time-out, refused redirect, unreadable file.
    bool get_isNetworkError() const;
    /// The server answered with a status of 400 or above (the body is kept).
    bool get_isHttpError() const;
    /// What went wrong ("" when nothing did): the failure, or the status line of an HTTP error.
    std::string get_error() const;
    /// The last HTTP status received; 0 for files and when no answer came.
    int64_t get_responseCode() const;
    /// The received body.
    const DownloadHandler& get_downloadHandler() const { return downloadHandler; }

private:
    friend class DownloadHandler;
    struct Result {
        bool networkError = false;
        bool httpError = false;
        int64_t responseCode = 0;
        std::string error;
        std::vector<uint8_t> body;
    };

    explicit WebRequest(std::string address);
    void Run() noexcept;
    Result Transfer();
    Result ReadFile(const std::string& path) const;
    Result Download();
    const Result* Published() const;

    std::string url;
    int32_t timeoutSeconds = kDefaultTimeoutSeconds;
    bool sent = false;
    Result result;
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    // Lets the destructor wake a transfer waiting on the network.
    std::mutex wakeMutex;
    void* transfer = nullptr;
    DownloadHandler downloadHandler{*this};
    Thread worker;
};

}  // namespace engine
