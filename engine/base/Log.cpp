// Sinks behind one lock, the default stderr sink, and the message event raised outside the lock.
#include "engine/base/Log.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/RetryingIo.h"
#include "engine/base/StackTrace.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

// Sends each log entry to standard error and the added sinks, one entry at a time under a shared
// lock, and then raises the message event. Both `Write` forms build a `LogEntry` and pass it to
// `WriteEntry`, which runs `Dispatch` first, so handlers are told about an entry after the sinks
// were served. Two per-thread flags break recursion from sinks and handlers that log themselves.
// The shared state is made on first use and put back to its defaults through a registered reset.
void WriteToStderr(const std::string& text) {
    WriteAllRetrying(STDERR_FILENO, text.data(), text.size());  // a failure has nowhere left to go
}

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::atomic<bool> stderrEnabled{true};
    std::atomic<bool> captureStackTraces{false};
    Event<const std::string&, const std::string&, LogType> messageReceived;
};

void ResetState(LogState& state);

LogState& State() {
    // Never destroyed, so threads still logging while the process exits find it intact.
    static LogState* state = [] {
        auto* created = new LogState();
        // The callback holds the pointer itself, so a reset does not go back through `State()`.
        StaticsRegistry::Register("engine.Log", [created] { ResetState(*created); });
        return created;
    }();
    return *state;
}

void ResetState(LogState& state) {
    {
        // The lock guards the sink list alone; the two switches are atomic and need none.
        std::lock_guard<std::mutex> lock(state.mutex);
        state.sinks.clear();
    }
    state.stderrEnabled = true;
    state.captureStackTraces = false;
    state.messageReceived.Clear();
}

// Per thread, so a sink or handler busy on one thread does not silence entries written by another.
thread_local bool inSink = false;
thread_local bool inHandler = false;

class FlagScope {
public:
    // The destructor clears the flag instead of restoring its old value, so scopes on one flag
    // must not nest. Both users return early when their flag is already set, which keeps to that.
    explicit FlagScope(bool& target) : flag(target) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
};

void Dispatch(const LogEntry& entry) {
    LogState& state = State();
    if (inSink) {
        return;  // a sink that logs would deadlock on the lock it is called under
    }
    // Formatted before the lock is taken, so other writers wait for the output alone.
    const std::string text = Log::Format(entry);
    std::lock_guard<std::mutex> lock(state.mutex);
    FlagScope sinking(inSink);
    if (state.stderrEnabled) {
        WriteToStderr(text);
    }
    for (const auto& sink : state.sinks) {
        try {
            sink->Write(entry, text);
        } catch (...) {
            // A failing sink must not stop the others or the writer.
        }
    }
}

// A stack text given by the caller wins over capturing, and Warning and Log entries get no
// captured stack.
bool WantsStack(LogType type, std::string_view stackTrace) {
    return stackTrace.empty() && State().captureStackTraces &&
           (type == LogType::Error || type == LogType::Assert || type == LogType::Exception);
}

void WriteEntry(LogEntry entry) {
    LogState& state = State();
    Dispatch(entry);
    // The entry has been through `Dispatch` by now; stopping here keeps a handler that logs from
    // raising the event without end.
    if (inHandler) {
        return;
    }
    FlagScope handling(inHandler);
    try {
        state.messageReceived.Invoke(entry.condition, entry.stackTrace, entry.type);
    } catch (const std::exception& e) {
        // Reported through `Dispatch`, not `WriteEntry`, so the report does not raise the event.
        Dispatch({LogType::Error,
                  {},
                  std::string("Log::Write: a MessageReceived handler raised ") + ExceptionTypeName(e) + ": " +
                      e.what(),
                  {}});
    } catch (...) {
        Dispatch(
            {LogType::Error, {}, "Log::Write: a MessageReceived handler raised an unknown exception", {}});
    }
}

}  // namespace

// Each public form takes the stack itself, so the text starts at the writer's frame.
void Log::Write(LogType type, std::string_view condition, std::string_view stackTrace) {
    std::string stack = WantsStack(type, stackTrace) ? StackTrace::Current(1) : std::string(stackTrace);
    WriteEntry({type, {}, std::string(condition), std::move(stack)});
}

void Log::Write(std::string_view category, LogType type, std::string_view condition,
                std::string_view stackTrace) {
    std::string stack = WantsStack(type, stackTrace) ? StackTrace::Current(1) : std::string(stackTrace);
    WriteEntry({type, std::string(category), std::string(condition), std::move(stack)});
}

Event<const std::string&, const std::string&, LogType>& Log::MessageReceived() {
    return State().messageReceived;
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    if (!sink) {
        return;
    }
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Duplicates are kept: a sink added twice receives each entry twice.
    state.sinks.push_back(std::move(sink));
}

bool Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Matches by pointer and erases the first hit, so a sink added twice needs two removals.
    const auto found = std::find(state.sinks.begin(), state.sinks.end(), sink);
    if (found == state.sinks.end()) {
        return false;
    }
    state.sinks.erase(found);
    return true;
}

bool Log::get_StderrEnabled() {
    return State().stderrEnabled;
}

void Log::set_StderrEnabled(bool value) {
    State().stderrEnabled = value;
}

bool Log::get_CaptureStackTraces() {
    return State().captureStackTraces;
}

void Log::set_CaptureStackTraces(bool value) {
    State().captureStackTraces = value;
}

// An Error with category "Net" and condition "lost" becomes "Error: [Net] lost" and a line break.
std::string Log::Format(const LogEntry& entry) {
    std::string text = EnumName(entry.type);
    text += ": ";
    if (!entry.category.empty()) {
        text += '[';
        text += entry.category;
        text += "] ";
    }
    text += entry.condition;
    text += '\n';
    if (!entry.stackTrace.empty()) {
        text += entry.stackTrace;
        if (text.back() != '\n') {
            text += '\n';
        }
    }
    return text;
}

}  // namespace engine
