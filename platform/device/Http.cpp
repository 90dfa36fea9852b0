// Http: the shared transport, libcurl's blocking requests and the recording double.
#include "platform/device/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace device {
namespace {

// Carries blocking HTTPS requests over libcurl, with a recording transport behind the same
// interface. `Shared` picks the installed transport, or else a `CurlHttp` created on first use. A
// libcurl request checks its input, sets up its own handle, gathers the body through `OnBody` and
// reports once the handle is freed. The installed pointer is not owned: whoever installs a
// transport must keep it alive while requests may use it.
std::atomic<Http*> installed{nullptr};

// Global set-up must precede the first handle; `call_once` makes threads that arrive together wait
// for it.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    return url.size() > scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

struct Received {
    std::string body;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const size_t bytes = size * count;
    // Cannot wrap below 0, since no append goes beyond `room`. With 10 bytes left and 30 arriving,
    // 10 are kept and the transfer ends.
    const size_t room = Http::MaxBodyBytes - received->body.size();
    // An exception must not pass through libcurl's C code; returning 0 ends the transfer instead.
    try {
        received->body.append(data, std::min(bytes, room));
    } catch (...) {
        return 0;
    }
    // Returning less than given ends the transfer; what fitted is kept.
    return bytes <= room ? bytes : 0;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

Http& Http::Shared() {
    static CurlHttp* curl = new CurlHttp();
    Http* http = installed.load();
    return http ? *http : *curl;
}

Http* Http::Install(Http* http) {
    return installed.exchange(http);
}

CurlHttp::CurlHttp(std::string certificates) : caFile(std::move(certificates)) {}

void CurlHttp::Request(const std::string& url, const std::string& method, std::string_view body,
                       int32_t timeoutMs, const Completion& onComplete) {
    const bool post = method == "POST";
    // A zero byte inside `url` would end `c_str()` early, and libcurl would request a shorter
    // address than the one given.
    if ((!post && method != "GET") || !IsHttps(url) || url.find('\0') != std::string::npos) {
        onComplete(SetupFailed, {});
        return;
    }
    InitCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    // Without these two a POST would announce a form content type and wait for a 100-continue.
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Content-Type:"));
    if (headers) {
        // Appending to a non-empty list returns the same head, so `headers` still owns it. On
        // failure the result is null and the old list remains, to be freed here.
        curl_slist* more = curl_slist_append(headers.get(), "Expect:");
        if (more == nullptr) {
            headers.reset();
        }
    }
    if (!easy || !headers) {
        onComplete(SetupFailed, {});
        return;
    }
    Received received;
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
        // Clears the default certificate folder, so that only the given file decides what is
        // trusted.
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    // Keeps libcurl from using signals for time-outs, which would not suit requests on several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(timeoutMs > 0 ? timeoutMs : DefaultTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    if (post) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // libcurl does not copy these bytes, so `body` must last until the transfer ends. A null
        // pointer would make it ask a read callback for data, hence the empty literal; the
        // explicit size lets the body contain zero bytes.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_perform(handle);
    // A failed transfer (time-out, refused certificate or redirect) keeps the status of the last
    // answer received, 0 when none came.
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // The handle still refers to the header list, so it goes first. Both are gone before the
    // completion runs, however long that takes.
    easy.reset();
    headers.reset();
    onComplete(static_cast<int32_t>(status), received.body);
}

void RecordingHttp::Request(const std::string& url, const std::string& method, std::string_view body,
                            int32_t timeoutMs, const Completion& onComplete) {
    int32_t reply = 0;
    std::string text;
    {
        // The lock ends with this block, so the completion may call `Answer`, `Calls` or `Request`
        // on the same object without deadlock.
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({url, method, std::string(body), timeoutMs});
        reply = status;
        text = answer;
    }
    onComplete(reply, text);
}

void RecordingHttp::Answer(int32_t value, std::string body) {
    std::lock_guard<std::mutex> lock(mutex);
    status = value;
    answer = std::move(body);
}

std::vector<RecordingHttp::Call> RecordingHttp::Calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

}  // namespace device
