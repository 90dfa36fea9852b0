// Where log entries go: the entry record and the sink interface.
#pragma once

#include <string>

#include "engine/base/LogType.h"

namespace engine {

/// One log entry as written.
struct LogEntry {
    LogType type = LogType::Log;
    std::string category;  ///< "" for plain entries; "Console" for `Console::WriteLine`
    std::string condition;
    std::string stackTrace;
};

/// Receives every entry. The log calls sinks one entry at a time under its lock, so a sink that writes
/// `text` with one call keeps entries whole; a sink must not log (such entries are dropped).
class LogSink {
public:
    virtual ~LogSink() = default;
    /// `text` is the entry's formatted lines (see `Log::Format`), ending with a line break.
    virtual void Write(const LogEntry& entry, const std::string& text) = 0;
};

}  // namespace engine
