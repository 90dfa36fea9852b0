// Reports each distinct exception or failed assertion of the engine's log, once, as an analytics error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/LogType.h"

namespace engine {
struct UnhandledExceptionInfo;
}

namespace game {

/// A report the hook has seen: how often it came again after the first time, its kind, its texts.
struct LogReport {
    LogReport() = default;
    LogReport(std::string reportType, std::string reportMessage, std::string reportStackTrace)
        : type(std::move(reportType)),
          message(std::move(reportMessage)),
          stackTrace(std::move(reportStackTrace)) {}

    int32_t count = 0;
    std::optional<std::string> type;
    std::optional<std::string> message;
    std::optional<std::string> stackTrace;
};

/// Static. Once enabled it hears every engine log entry and every exception that escapes a thread, on
/// the thread that wrote or threw it; one lock serialises the reports. Reports are never removed.
class TallyvoxLogHook {
public:
    static constexpr const char* ExceptionLabel = "Exception";
    static constexpr const char* AssertLabel = "Assert";
    static constexpr const char* UnhandledLabel = "UnhandledException";

    /// Registers the handlers (each call once more, as the bridge's crash-capture switch does).
    static void Enable();
    /// Exceptions and failed assertions are reported; errors, warnings and plain lines are not.
    static void OnLogMessage(const std::string& condition, const std::string& stackTrace,
                             engine::LogType type);
    static void OnUnhandledException(const engine::UnhandledExceptionInfo& info);
    /// The first time a message and stack trace come together: a new record and one error through the
    /// bridge; every later time: the record's count grows.
    static void Report(const std::string& type, const std::string& message, const std::string& stackTrace);
    /// The next record not yet taken, or a record with count 0 and no texts.
    static LogReport TakeNextReport();
    /// The text sent for a report: a crash report whose frames are the stack trace's lines (the message
    /// when there are none), each named by a hash of its text, so the client codes equal reports alike.
    static std::string FormatReport(const std::string& message, const std::string& stackTrace);
};

}  // namespace game
