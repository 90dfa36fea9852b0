// The unhandled-exception path: event, log entry, then the end of the process.
#include "engine/base/Runtime.h"

#include <cstdlib>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/StackTrace.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {

Event<const UnhandledExceptionInfo&>& Runtime::UnhandledException() {
    static auto* event = [] {
        auto* created = new Event<const UnhandledExceptionInfo&>();
        StaticsRegistry::Register("engine.Runtime.UnhandledException", [created] { created->Clear(); });
        return created;
    }();
    return *event;
}

void Runtime::FailUnhandled(std::exception_ptr exception, std::string_view threadName) {
    UnhandledExceptionInfo info;
    info.exception = exception;
    info.threadName = std::string(threadName);
    info.stackTrace = StackTrace::Current(1);
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        info.typeName = ExceptionTypeName(e);
        info.message = e.what();
    } catch (...) {
        info.typeName = "Exception";
        info.message = "an exception of unknown type";
    }
    try {
        UnhandledException().Invoke(info);
    } catch (...) {
        // The process ends either way; a failing handler must not hide the original failure.
    }
    Log::Write(LogType::Exception,
               "Runtime::FailUnhandled: " + info.typeName + " in thread \"" + info.threadName +
                   "\": " + info.message,
               info.stackTrace);
    std::abort();
}

}  // namespace engine
