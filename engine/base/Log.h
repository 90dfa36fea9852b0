// The log core: every engine and game log line passes here on its way to the sinks and the event.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Event.h"
#include "engine/base/LogSink.h"
#include "engine/base/LogType.h"

namespace engine {

/// Library code reaches standard error only through the default stderr sink here. Entries are written
/// whole: concurrent writers never interleave inside an entry.
class Log {
public:
    /// Writes an entry without a category.
    static void Write(LogType type, std::string_view condition, std::string_view stackTrace = {});
    /// Writes an entry to the stderr sink (when enabled) and every added sink, then raises
    /// `MessageReceived` on the calling thread. An entry written by a `MessageReceived` handler reaches
    /// the sinks but does not raise the event again; a handler's exception is logged as an error.
    static void Write(std::string_view category, LogType type, std::string_view condition,
                      std::string_view stackTrace = {});

    /// Raised with (condition, stackTrace, type) for every entry, on the thread that wrote it.
    static Event<const std::string&, const std::string&, LogType>& MessageReceived();

    /// Adds a sink (a null one is ignored); it receives entries until removed.
    static void AddSink(std::shared_ptr<LogSink> sink);
    /// Removes a sink added before; false when it was not there.
    static bool RemoveSink(const std::shared_ptr<LogSink>& sink);
    /// Whether entries go to standard error (on by default).
    static bool get_StderrEnabled();
    static void set_StderrEnabled(bool value);
    /// When on, Error, Assert and Exception entries written without a stack text get the writer's
    /// stack (off by default).
    static bool get_CaptureStackTraces();
    static void set_CaptureStackTraces(bool value);

    /// The text a sink writes: "<Type>: [<category>] <condition>" (no brackets without a category),
    /// a line break, then the stack text ending with a line break when there is one.
    static std::string Format(const LogEntry& entry);
};

}  // namespace engine
