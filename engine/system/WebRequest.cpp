// Web requests: files read directly, HTTP(S) through libcurl's multi interface so a cancel can wake
// a transfer that waits on the network.
#include "engine/system/WebRequest.h"

#include <curl/curl.h>

#include <exception>
#include <string_view>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/NumberText.h"
#include "engine/base/Text.h"

namespace engine {
namespace {

// Carries out one GET on a worker thread and hands its outcome to the polling thread.
// SendWebRequest starts Run, which lets Transfer choose between a file read and a libcurl
// download, stores the result and then sets the done flag. The getters go through Published, which
// gives nothing until that flag is set, so the result needs no lock. Cancelling uses two more
// shared pieces: an atomic flag that the download loop checks, and the multi handle, guarded by
// wakeMutex, through which the destructor cuts a network wait short.
constexpr size_t kMaxRedirects = 10;

// Several workers may get here at once, and call_once lets one initialise while the others wait.
// If the lambda throws, the flag stays unset, so a later request tries again.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw InvalidOperationError("libcurl could not be initialised");
        }
    });
}

bool IsSchemeChar(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The scheme of "scheme://...", or "" for anything else (a plain path).
std::string_view SchemeOf(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) {
        return {};
    }
    for (size_t i = 0; i < colon; ++i) {
        if (!IsSchemeChar(url[i], i == 0)) {
            return {};
        }
    }
    return url.substr(0, colon);
}

// "%20" and the like back to bytes; a "%" without two hex digits stays as it is.
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test keeps both digit reads inside the text, so a trailing %2 is copied as it
        // stands. Decoded bytes are not scanned again: %2520 becomes %20, not a space.
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Handed to both libcurl callbacks as their user pointer; the body belongs to the Result in
// Download, which must outlive the transfer.
struct CurlState {
    std::vector<uint8_t>* body;
    std::string statusLine;
};

// Appends each chunk as it arrives. libcurl takes any return other than the byte count as a
// failure, which is how running out of memory is reported without an exception crossing its C
// code.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<CurlState*>(user);
    const size_t bytes = size * count;
    try {
        state->body->insert(state->body->end(), data, data + bytes);
    } catch (...) {
        return 0;  // ends the transfer with a write error
    }
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<CurlState*>(user);
    const size_t bytes = size * count;
    // libcurl passes one header line at a time without a terminating null, so the view needs the
    // explicit length.
    const std::string_view line(data, bytes);
    // Each response of a redirect chain starts with its status line; the last one is the answer.
    if (OrdinalStartsWith(line, "HTTP/")) {
        try {
            state->statusLine = Trim(line);
        } catch (...) {
            return 0;
        }
    }
    return bytes;
}

}  // namespace

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    if (url.empty()) {
        throw ArgumentError("WebRequest::Get: the URL is empty");
    }
    return std::unique_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::WebRequest(std::string address) : url(std::move(address)) {}

WebRequest::~WebRequest() {
    // The flag is set before the wake-up so that the loop finds it on waking. Holding the mutex
    // keeps Download from freeing the multi handle during the call. The join must finish before
    // the members go, because Run uses them; a file read is not interrupted, only waited for.
    cancelled.store(true);
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        if (transfer != nullptr) {
            curl_multi_wakeup(static_cast<CURLM*>(transfer));
        }
    }
    if (worker.get_IsJoinable()) {
        worker.Join();
    }
}

void WebRequest::set_timeout(int32_t value) {
    // The worker reads the timeout without a lock, so it must not change once the thread may be
    // running.
    if (sent) {
        throw InvalidOperationError("WebRequest::set_timeout: the request was sent already");
    }
    timeoutSeconds = value < 1 ? kDefaultTimeoutSeconds : value;
}

void WebRequest::SendWebRequest() {
    if (sent) {
        throw InvalidOperationError("WebRequest::SendWebRequest: the request was sent already");
    }
    // Stays true even when the thread cannot be started, so a request is never sent twice.
    sent = true;
    try {
        worker = Thread::Start("WebRequest", [this] { Run(); });
    } catch (const std::exception& e) {
        // A poll must still end: the failure to start is the request's result.
        result.networkError = true;
        result.error = std::string("Cannot start the transfer: ") + e.what();
        done.store(true, std::memory_order_release);
    }
}

bool WebRequest::get_isDone() const {
    return done.load(std::memory_order_acquire);
}

// The acquire load in get_isDone pairs with the release store of done, so a caller that gets the
// pointer sees every field written before it.
const WebRequest::Result* WebRequest::Published() const {
    return get_isDone() ? &result : nullptr;
}

bool WebRequest::get_isNetworkError() const {
    const Result* r = Published();
    return r != nullptr && r->networkError;
}

bool WebRequest::get_isHttpError() const {
    const Result* r = Published();
    return r != nullptr && r->httpError;
}

std::string WebRequest::get_error() const {
    const Result* r = Published();
    return r ? r->error : std::string();
}

int64_t WebRequest::get_responseCode() const {
    const Result* r = Published();
    return r ? r->responseCode : 0;
}

void WebRequest::Run() noexcept {
    // Nothing may escape a worker: every failure becomes the request's network error.
    try {
        result = Transfer();
    } catch (const std::exception& e) {
        result = Result{};
        result.networkError = true;
        // Copying the message can itself throw, and an exception leaving a noexcept function ends
        // the process. The text then stays empty and is filled in below.
        try {
            result.error = e.what();
        } catch (...) {
        }
    } catch (...) {
        result = Result{};
        result.networkError = true;
    }
    if (result.networkError && result.error.empty()) {
        result.error = "Unknown error";
    }
    // This has to come last: once it is set, other threads may read the result without a lock.
    done.store(true, std::memory_order_release);
}

WebRequest::Result WebRequest::Transfer() {
    const std::string_view scheme = SchemeOf(url);
    if (OrdinalEqualsIgnoreCase(scheme, "http") || OrdinalEqualsIgnoreCase(scheme, "https")) {
        return Download();
    }
    if (OrdinalStartsWithIgnoreCase(url, "file:")) {
        std::string_view rest = std::string_view(url).substr(5);
        if (OrdinalStartsWith(rest, "//")) {
            rest.remove_prefix(2);
            if (OrdinalStartsWithIgnoreCase(rest, "localhost/")) {
                rest.remove_prefix(9);
            } else if (!OrdinalStartsWith(rest, "/")) {
                Result failed;
                failed.networkError = true;
                failed.error = "A file URL naming another host is not supported";
                return failed;
            }
        }
        return ReadFile(PercentDecode(rest));
    }
    if (!scheme.empty()) {
        Result failed;
        failed.networkError = true;
        failed.error = "Unsupported protocol '" + std::string(scheme) + "'";
        return failed;
    }
    // A plain path is used literally, so a percent sign in a file name is not decoded.
    return ReadFile(url);
}

WebRequest::Result WebRequest::ReadFile(const std::string& path) const {
    Result r;
    try {
        r.body = File::ReadAllBytes(path);
    } catch (const FileNotFoundError&) {
        r.networkError = true;
        r.error = "Cannot read '" + path + "': the file does not exist";
    } catch (const IOError& e) {
        r.networkError = true;
        r.error = "Cannot read '" + path + "': " + e.message();
    }
    return r;
}

WebRequest::Result WebRequest::Download() {
    InitCurlOnce();
    Result r;
    CurlState state{&r.body, {}};
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    // Either handle may be the one that failed; both cleanup functions accept null.
    if (easy == nullptr || multi == nullptr) {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        throw InvalidOperationError("libcurl could not start a transfer");
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for time-outs, which does not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds) * 1000L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        transfer = multi;
    }

    CURLcode outcome = CURLE_OK;
    bool finished = false;
    while (!finished) {
        // Checked before each step, so a cancel made before the handle was shared is seen too.
        if (cancelled.load()) {
            // Serves as the marker for a cancel, which the error text below turns into "Request
            // cancelled".
            outcome = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        const CURLMcode step = curl_multi_perform(multi, &running);
        if (step != CURLM_OK) {
            outcome = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                outcome = message->data.result;
                finished = true;
            }
        }
        if (!finished && running == 0) {
            outcome = CURLE_FAILED_INIT;  // the transfer ended without reporting how
            break;
        }
        if (!finished) {
            // Sleeps until there is network activity, a wake-up or 1000 ms have passed. A wake-up
            // sent just before this call is remembered by libcurl and makes it return at once.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    {
        // Cleared under the lock before the cleanup, so the destructor can no longer wake a freed
        // handle.
        std::lock_guard<std::mutex> lock(wakeMutex);
        transfer = nullptr;
    }
    long code = 0;
    // Must be read before the easy handle is freed; the code stays 0 when no response arrived.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    // Set on failure too: a time-out in mid-body leaves a network error together with status 200
    // and the bytes received so far.
    r.responseCode = code;
    if (outcome != CURLE_OK) {
        r.networkError = true;
        r.error = outcome == CURLE_ABORTED_BY_CALLBACK ? "Request cancelled"
                  : errorText[0] != '\0'               ? std::string(errorText)
                                                       : std::string(curl_easy_strerror(outcome));
    } else if (code >= 400) {
        // libcurl counts a 404 as a completed transfer, so the status is tested separately. The
        // error is then the status line, such as HTTP/1.1 404 Not Found.
        r.httpError = true;
        r.error = state.statusLine.empty() ? "HTTP error " + NumberText::Format(static_cast<int64_t>(code))
                                           : state.statusLine;
    }
    return r;
}

}  // namespace engine
