// The engine log route and the callback-exception line.
#include "engine/object/CallbackGuard.h"

#include <atomic>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/Object.h"

namespace engine {
namespace {

// Sends the engine's report lines through one atomic function pointer that starts at WriteToLog,
// which turns each kind into the matching log type. EngineLog loads the pointer and calls it, so a
// handler set on one thread serves lines reported by the others too.
void WriteToLog(EngineLogKind kind, const std::string& line) {
    switch (kind) {
        case EngineLogKind::Error:
            Log::Write(LogType::Error, line);
            return;
        case EngineLogKind::Warning:
            Log::Write(LogType::Warning, line);
            return;
        case EngineLogKind::Exception:
            Log::Write(LogType::Exception, line);
            return;
    }
}

std::atomic<EngineLogHandler> currentHandler{&WriteToLog};

}  // namespace

EngineLogHandler SetEngineLogHandler(EngineLogHandler handler) {
    // A static initializer runs once, so the reset to WriteToLog is registered a single time, on
    // the first call.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.object.log", [] { currentHandler.store(&WriteToLog); });
        return true;
    }();
    (void)registered;
    // Null is replaced before the exchange, so EngineLog can call the pointer without a check.
    return currentHandler.exchange(handler != nullptr ? handler : &WriteToLog);
}

void EngineLog(EngineLogKind kind, const std::string& line) {
    currentHandler.load()(kind, line);
}

std::string FormatCallbackException(const Object& target, const char* callback, const std::exception& error) {
    return target.GetType().get_name() + "::" + callback + ": " + ExceptionTypeName(error) + ": " +
           error.what() + " (on '" + target.get_name() + "')";
}

}  // namespace engine
