// A sink that keeps entries in memory.
#pragma once

#include <mutex>
#include <vector>

#include "engine/base/LogSink.h"

namespace engine {

/// Thread-safe; keeps every entry until `Clear`.
class MemoryLogSink final : public LogSink {
public:
    void Write(const LogEntry& entry, const std::string& text) override;
    /// A copy of the entries so far, in the order written.
    std::vector<LogEntry> get_Entries() const;
    /// The entries' formatted texts joined, in the order written.
    std::string get_Text() const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
    std::string text;
};

}  // namespace engine
