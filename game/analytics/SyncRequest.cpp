// SyncRequest: the request registry, the platform call and the answer's way to the callback.
#include "game/analytics/SyncRequest.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "game/analytics/Condition.h"
#include "game/analytics/ICallback.h"
#include "game/analytics/ILocalMethod.h"
#include "game/analytics/LogFacility.h"
#include "game/analytics/Mutex.h"

namespace game {
namespace {

// The running requests by number. Never destroyed: client threads may still finish a request while the
// process exits.
struct Registry {
    // Guards the map and the counter, and is held only for short accesses, not while a request
    // runs.
    Mutex lock;
    std::map<int32_t, SyncRequest*> running;
    int32_t counter = 0;
};

Registry& Requests() {
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace

void SyncRequest::Get(const char* url, ICallback* receiver) {
    Request("GET", url, nullptr, 0, receiver);
}

void SyncRequest::Post(const char* url, const char* body, ICallback* receiver) {
    Request("POST", url, body, body ? static_cast<int32_t>(std::strlen(body)) : 0, receiver);
}

void SyncRequest::Request(const char* method, const char* url, const char* body, int32_t bodyLength,
                          ICallback* receiver) {
    // Returning here leaves the callback uncalled and the results of an earlier request in place.
    if (method == nullptr || url == nullptr || *url == '\0') {
        return;
    }
    callback = receiver;
    const int64_t started = NowMs();
    Registry& registry = Requests();
    {
        // Registration comes before the platform call because the completion finds the request by
        // number alone. The lock ends with this block, since OnComplete takes it too and it cannot
        // be locked twice by one thread.
        ScopedLock hold(registry.lock);
        requestNumber = registry.counter++;
        registry.running[requestNumber] = this;
    }
    const bool ran = ILocalMethod::Instance().HttpRequest(requestNumber, url, method, body, bodyLength,
                                                          TimeoutMs, &SyncRequest::OnComplete);
    if (!ran) {
        // The callback still hears of the failure: it gets code -2000 and an empty string.
        OnResponse(NotStarted, nullptr, 0);
    }
    usedTime = static_cast<int32_t>(std::clamp<int64_t>(NowMs() - started, 0, INT32_MAX));
    {
        ScopedLock hold(registry.lock);
        // From here on a late completion finds no entry and is dropped, so it cannot reach an
        // object its caller has since destroyed.
        registry.running.erase(requestNumber);
    }
    const std::string sent = bodyLength > 0 ? " bodylen:" + std::to_string(bodyLength) : std::string();
    LogInfo("[%s %s%s | return code:%d bodylen:%d | used:%dms]", method, LoggableUrl(url).c_str(),
            sent.c_str(), responseCode, static_cast<int>(responseBody.size()), usedTime);
}

void SyncRequest::OnComplete(int32_t number, int32_t status, const char* body, int32_t length) {
    Registry& registry = Requests();
    SyncRequest* request = nullptr;
    {
        ScopedLock hold(registry.lock);
        const auto found = registry.running.find(number);
        if (found != registry.running.end()) {
            request = found->second;
        }
    }
    // Called after the lock is released, so the callback may start a request of its own.
    if (request != nullptr) {
        request->OnResponse(status, body, length);
    }
}

void SyncRequest::OnResponse(int32_t code, const char* body, int32_t length) {
    responseCode = code;
    // The length bounds the search for a NUL, and a negative one counts as 0. For the five bytes
    // "ab", NUL, "cd" this stores "ab", while the callback's copy below holds all five.
    responseBody =
        body ? std::string(body, ::strnlen(body, static_cast<size_t>(std::max(length, 0)))) : std::string();
    if (callback == nullptr) {
        return;
    }
    std::vector<char> copy(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    if (body != nullptr && length > 0) {
        std::memcpy(copy.data(), body, static_cast<size_t>(length));
    }
    // The copy is local, so the pointer is valid only until OnResult returns.
    callback->OnResult(code, copy.data());
}

std::string SyncRequest::LoggableUrl(const std::string& url) {
    const size_t query = url.find('?');
    if (query == std::string::npos) {
        return url;
    }
    // A query of "key=abc" is replaced by a note of its 7 bytes.
    return url.substr(0, query) + "?" + HiddenSecret(url.substr(query + 1));
}

}  // namespace game
