// Process-wide runtime events: the last word on an exception nothing caught.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "engine/base/Event.h"

namespace engine {

/// What `Runtime::UnhandledException` handlers receive.
struct UnhandledExceptionInfo {
    std::exception_ptr exception;  ///< the exception itself
    std::string typeName;          ///< `ExceptionTypeName` of it
    std::string message;           ///< its `what()`
    std::string stackTrace;        ///< the failing thread's stack where the exception was caught
    std::string threadName;        ///< the name the thread was started with
};

class Runtime {
public:
    /// Raised on the failing thread, just before the process ends, for an exception that escaped a
    /// thread's body. Handlers must not expect to return to normal work; their own exceptions are
    /// ignored.
    static Event<const UnhandledExceptionInfo&>& UnhandledException();

    /// Raises `UnhandledException` for `exception` (which reached the top of the thread named
    /// `threadName`), writes it to the log as an Exception entry, and ends the process (abort).
    [[noreturn]] static void FailUnhandled(std::exception_ptr exception, std::string_view threadName);
};

}  // namespace engine
