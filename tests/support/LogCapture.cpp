// The capturing sink behind LogCapture and the end-of-test check for unclaimed severe entries.
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "engine/base/Log.h"

namespace engine::test {

// Collects log entries in a sink registered for the lifetime of a LogCapture, and turns unclaimed
// severe ones into test failures at the end. Each entry carries a claimed flag that starts false,
// is set by Expect and is read by the destructor. One mutex guards the list, so entries may arrive
// from other threads while a test queries it.
class LogCapture::Sink final : public LogSink {
public:
    void Write(const LogEntry& entry, const std::string&) override {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back({entry, false});
    }

    struct Captured {
        LogEntry entry;
        bool claimed;
    };
    mutable std::mutex mutex;
    std::vector<Captured> entries;
};

LogCapture::LogCapture(bool keepStderr)
    : sink(std::make_shared<Sink>()), stderrWasEnabled(Log::get_StderrEnabled()) {
    // The earlier setting was already saved in the initialiser list, so the destructor can put it
    // back.
    if (!keepStderr) {
        Log::set_StderrEnabled(false);
    }
    Log::AddSink(sink);
}

LogCapture::~LogCapture() {
    // Unregistering comes before the lock and the final check, which then judge a finished list.
    Log::RemoveSink(sink);
    Log::set_StderrEnabled(stderrWasEnabled);
    std::lock_guard<std::mutex> lock(sink->mutex);
    for (const auto& captured : sink->entries) {
        const LogType type = captured.entry.type;
        if (!captured.claimed &&
            (type == LogType::Error || type == LogType::Assert || type == LogType::Exception)) {
            ADD_FAILURE() << "Unexpected log entry: " << Log::Format(captured.entry);
        }
    }
}

// Claims cover entries captured so far; later ones need another call. With errors "load a", "load
// b" and "save", expecting "load" returns 2 and leaves "save" to fail the test. Claimed entries
// are counted again by a repeated call.
int32_t LogCapture::Expect(LogType type, std::string_view text) {
    std::lock_guard<std::mutex> lock(sink->mutex);
    int32_t count = 0;
    for (auto& captured : sink->entries) {
        if (captured.entry.type == type && captured.entry.condition.find(text) != std::string::npos) {
            captured.claimed = true;
            ++count;
        }
    }
    return count;
}

int32_t LogCapture::Count(LogType type, std::string_view text) const {
    std::lock_guard<std::mutex> lock(sink->mutex);
    int32_t count = 0;
    for (const auto& captured : sink->entries) {
        if (captured.entry.type == type && captured.entry.condition.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

std::vector<LogEntry> LogCapture::get_Entries() const {
    std::lock_guard<std::mutex> lock(sink->mutex);
    std::vector<LogEntry> copy;
    for (const auto& captured : sink->entries) {
        copy.push_back(captured.entry);
    }
    return copy;
}

}  // namespace engine::test
