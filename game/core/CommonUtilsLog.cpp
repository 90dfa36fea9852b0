// CommonUtils: categorised log lines, per-tick traces, blocking downloads and the MD5 hex digest.
#include "game/core/CommonUtils.h"

#include <map>
#include <thread>

#include "engine/base/Md5.h"
#include "engine/base/NumberText.h"
#include "engine/base/StackTrace.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/system/Debug.h"
#include "engine/system/WebRequest.h"

namespace game {

namespace {

// Holds the muted categories and the per-id trace lines behind the logging methods, and runs
// downloads and the MD5 digest, which keep nothing here. Every log and trace method reaches the
// one `LogState` through `State()`. Traces are gathered by `Trace` under an id and stay until
// `ClearTrace`, `ClearTraces` or the registered reset removes them; `DumpTraces` only reads them.
// Both downloads go through `Fetch`, which blocks until the request is done.
struct LogState {
    std::set<std::string, engine::OrdinalLessCompare> mutedCategories;
    std::map<int32_t, std::vector<std::string>> traces;
    bool tracingEnabled = false;
};

LogState& State() {
    static LogState state;
    static bool registered = false;
    // The reset is registered on the first use of the state, and the flag keeps later calls from
    // registering it again. The callback empties the members in place, so references from
    // `State()` stay valid.
    if (!registered) {
        registered = true;
        engine::StaticsRegistry::Register("game.CommonUtils.Log", [] {
            state.mutedCategories.clear();
            state.traces.clear();
            state.tracingEnabled = false;
        });
    }
    return state;
}

constexpr const char* kTraceSeparator = "\n";

// Runs the request to its end on this thread. The engine's worker publishes the result all at once, so
// the error is read first: a failed request must never pass for a download.
const engine::WebRequest* Fetch(engine::WebRequest& request) {
    request.SendWebRequest();
    // Holds the calling thread until the request reports done; the loop has no time limit of its
    // own.
    while (!request.get_isDone()) {
        std::this_thread::yield();
    }
    const std::string error = request.get_error();
    if (!error.empty()) {
        engine::Debug::Log("CommonUtils::Download: failed: " + error);
        return nullptr;
    }
    return &request;
}

}  // namespace

void CommonUtils::LogCategory(std::string_view message, std::string_view category) {
    LogState& state = State();
    if (state.mutedCategories.contains(category)) {
        return;
    }
    engine::Debug::Log("CommonUtils::LogCategory: " + std::string(category) + " | " + std::string(message));
}

void CommonUtils::Log(std::string_view message) {
    LogCategory(message, kDefaultCategory);
}

void CommonUtils::MuteCategory(std::string_view category) {
    // Muting a category twice changes nothing, as the set keeps one entry. The set stores its own
    // copy of the text, so the caller's view may expire.
    State().mutedCategories.emplace(category);
}

void CommonUtils::SetTracing(bool on) {
    State().tracingEnabled = on;
}

void CommonUtils::Trace(std::string_view message, int32_t id) {
    LogState& state = State();
    if (!state.tracingEnabled) {
        return;
    }
    // The first line for an id creates its list. Message and call stack form one entry, so
    // `DumpTraces` logs them together.
    state.traces[id].push_back(std::string(message) + kTraceSeparator + engine::StackTrace::Current(1));
}

void CommonUtils::ClearTrace(int32_t id) {
    LogState& state = State();
    // Switching tracing off keeps the lines already gathered, and this call then leaves them
    // alone; `ClearTraces` removes them either way.
    if (state.tracingEnabled) {
        state.traces.erase(id);
    }
}

void CommonUtils::ClearTraces() {
    State().traces.clear();
}

void CommonUtils::DumpTraces(int32_t id) {
    LogState& state = State();
    if (!state.tracingEnabled) {
        return;
    }
    engine::Debug::Log("CommonUtils::DumpTraces: ---- trace ----");
    engine::Debug::Log("CommonUtils::DumpTraces: tick " + engine::NumberText::Format(id));
    // `find` rather than `[]`, so that dumping an unknown id adds no empty list. Such an id still
    // logs the header, tick and footer.
    const auto found = state.traces.find(id);
    if (found != state.traces.end()) {
        for (const std::string& line : found->second) {
            engine::Debug::Log("CommonUtils::DumpTraces: > " + line);
            engine::Debug::Log(std::string("CommonUtils::DumpTraces:") + kTraceSeparator);
        }
    }
    engine::Debug::Log("CommonUtils::DumpTraces: ---- end ----");
}

std::optional<std::string> CommonUtils::DownloadText(std::string_view url) {
    const std::unique_ptr<engine::WebRequest> request = engine::WebRequest::Get(std::string(url));
    // The result serves only as a success flag; `request` still owns the object, and its body is
    // read only after this check.
    if (Fetch(*request) == nullptr) {
        return std::nullopt;
    }
    return request->get_downloadHandler().get_text();
}

std::optional<std::vector<uint8_t>> CommonUtils::DownloadBytes(std::string_view url) {
    const std::unique_ptr<engine::WebRequest> request = engine::WebRequest::Get(std::string(url));
    if (Fetch(*request) == nullptr) {
        return std::nullopt;
    }
    return request->get_downloadHandler().get_data();
}

std::string CommonUtils::Md5Hex(std::string_view text) {
    return engine::ToHex(engine::Md5::Hash(text));
}

}  // namespace game
