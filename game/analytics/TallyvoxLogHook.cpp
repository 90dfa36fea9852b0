// TallyvoxLogHook: the engine's log and unhandled-exception events, and the de-duplicated reports.
#include "game/analytics/TallyvoxLogHook.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/base/Delegate.h"
#include "engine/base/Log.h"
#include "engine/base/Runtime.h"
#include "engine/base/StaticsRegistry.h"
#include "game/analytics/CityHash64.h"
#include "game/analytics/TallyvoxBridge.h"

namespace game {
namespace {

// Collects exceptions and failed assertions from the engine's log and its unhandled-exception
// event, and passes each new pair of message and stack trace on as one error. Both handlers end in
// Report, which searches the records under the lock, raises a count on a match, and otherwise
// stores a record and sends the text built by FormatReport. TakeNextReport walks the same records
// with a cursor, so they stay available for matching after being read.
struct HookState {
    std::recursive_mutex reportLock;
    std::vector<LogReport> reports;
    int32_t readCursor = 0;
};

// Created on first use and never deleted, so handlers on other threads can still reach it late in
// shutdown. A statics reset empties the records and the cursor under the lock but keeps the
// object.
HookState& State() {
    static HookState* state = [] {
        auto* made = new HookState();
        engine::StaticsRegistry::Register("game.analytics.TallyvoxLogHook", [made] {
            std::lock_guard<std::recursive_mutex> hold(made->reportLock);
            made->reports.clear();
            made->readCursor = 0;
        });
        return made;
    }();
    return *state;
}

// Returns a view into `line`, so the text behind it must outlive the result. "  at X\r" gives "at
// X"; a blank line gives an empty view.
std::string_view Trimmed(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

void TallyvoxLogHook::Enable() {
    State();
    engine::Log::MessageReceived().Add(engine::MakeDelegate(&OnLogMessage));
    engine::Runtime::UnhandledException().Add(engine::MakeDelegate(&OnUnhandledException));
}

void TallyvoxLogHook::OnLogMessage(const std::string& condition, const std::string& stackTrace,
                                   engine::LogType type) {
    if (type == engine::LogType::Exception) {
        Report(ExceptionLabel, condition, stackTrace);
    } else if (type == engine::LogType::Assert) {
        Report(AssertLabel, condition, stackTrace);
    }
}

// Type and message are joined, as in "IOError: disk full", and this joined text is what Report
// compares.
void TallyvoxLogHook::OnUnhandledException(const engine::UnhandledExceptionInfo& info) {
    Report(UnhandledLabel, info.typeName + ": " + info.message, info.stackTrace);
}

void TallyvoxLogHook::Report(const std::string& type, const std::string& message,
                             const std::string& stackTrace) {
    HookState& state = State();
    // Recursive: the error entry may itself log, and a log line reaches this hook again.
    std::lock_guard<std::recursive_mutex> hold(state.reportLock);
    // Both texts must match exactly; the type is not compared, so the record keeps the type it was
    // first seen with.
    for (LogReport& report : state.reports) {
        if (report.message == message && report.stackTrace == stackTrace) {
            ++report.count;
            return;
        }
    }
    // Stored before OnError is called: if that call logs the same failure again, the search above
    // finds the record and counts it instead of sending once more.
    state.reports.emplace_back(type, message, stackTrace);
    TallyvoxBridge::OnError(type, FormatReport(message, stackTrace));
}

LogReport TallyvoxLogHook::TakeNextReport() {
    HookState& state = State();
    std::lock_guard<std::recursive_mutex> hold(state.reportLock);
    // Hands out a copy, so a count that grows later does not show in a record already taken.
    if (state.readCursor < static_cast<int32_t>(state.reports.size())) {
        return state.reports[static_cast<size_t>(state.readCursor++)];
    }
    return LogReport();
}

std::string TallyvoxLogHook::FormatReport(const std::string& message, const std::string& stackTrace) {
    std::vector<std::string_view> frames;
    std::string_view rest = stackTrace;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        if (!line.empty()) {
            frames.push_back(line);
        }
        // Without a further newline the rest becomes empty and ends the loop; end + 1 would wrap
        // to 0 there and repeat the same line forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const std::string_view firstLine = Trimmed(std::string_view(message).substr(0, message.find('\n')));
    if (frames.empty() && !firstLine.empty()) {
        frames.push_back(firstLine);
    }
    // Line breaks become spaces, so the title stays on the first line and the frame list keeps its
    // place; "a\r\nb" turns into "a", two spaces and "b".
    std::string title = message;
    for (char& c : title) {
        c = c == '\n' || c == '\r' ? ' ' : c;
    }
    std::string text = title + "\n(NULL)\n(\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        // A line head takes 55 characters for indexes up to 9999, and even a 20-digit index fits
        // in 96.
        char head[96];
        std::snprintf(head, sizeof head, "%-4zu%-31s 0x%016" PRIx64 " ", i, "managed", CityHash64(frames[i]));
        text += head;
        text.append(frames[i]);
        text += '\n';
    }
    text += ")\n\ndSYM UUID: managed\nCPU Type: managed\nBinary Image: managed";
    return text;
}

}  // namespace game
