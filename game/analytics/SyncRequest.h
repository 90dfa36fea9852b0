// One HTTP request of the analytics client: numbered, registered while it runs, answered on its thread.
#pragma once

#include <cstdint>
#include <string>

namespace game {

class ICallback;

/// A request runs entirely inside `Request`, on the calling thread: the platform performs it and the
/// answer reaches the callback (when there is one) before the call returns; afterwards the response code,
/// body and used time stay in the object.
class SyncRequest {
public:
    /// Every request of the client gives up after this long.
    static constexpr int32_t TimeoutMs = 10000;
    /// The code of a request that could not be started.
    static constexpr int32_t NotStarted = -2000;

    SyncRequest() = default;
    SyncRequest(const SyncRequest&) = delete;
    SyncRequest& operator=(const SyncRequest&) = delete;

    /// `Request` with "GET" and no body.
    void Get(const char* url, ICallback* callback);
    /// `Request` with "POST" and `body` up to its NUL (no body: length 0).
    void Post(const char* url, const char* body, ICallback* callback);
    /// Does nothing when the method or the URL is missing or the URL is empty. Otherwise numbers and
    /// registers the request, has the platform run it (code -2000 when it cannot start), stores the used
    /// time and writes one summary line (the URL's query left out: it carries the application key).
    void Request(const char* method, const char* url, const char* body, int32_t bodyLength,
                 ICallback* callback);

    /// The platform's completion: hands the answer to the registered request `requestNumber`, if it is
    /// still running.
    static void OnComplete(int32_t requestNumber, int32_t status, const char* body, int32_t length);
    /// Stores the code and the body (up to its first NUL), then gives the callback a NUL-terminated copy
    /// of exactly `length` bytes.
    void OnResponse(int32_t code, const char* body, int32_t length);

    int32_t get_RequestNumber() const { return requestNumber; }
    int32_t get_ResponseCode() const { return responseCode; }
    const std::string& get_ResponseBody() const { return responseBody; }
    int32_t get_UsedTime() const { return usedTime; }

    /// `url` as log lines may show it: everything from its "?" on replaced by the query's length.
    static std::string LoggableUrl(const std::string& url);

private:
    ICallback* callback = nullptr;
    int32_t requestNumber = 0;
    int32_t responseCode = 0;
    int32_t usedTime = 0;
    std::string responseBody;
};

}  // namespace game
