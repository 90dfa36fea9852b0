// Catch boundaries around engine callbacks, and the one replaceable route for the engine's log lines.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

class Object;

/// What kind of line the engine reports.
enum class EngineLogKind { Error, Warning, Exception };

/// Receives every line this layer reports (callback exceptions, dead persistent listeners ...); the
/// default writes them to the log core as Error, Warning or Exception entries.
using EngineLogHandler = void (*)(EngineLogKind kind, const std::string& line);

/// Replaces the handler (null restores the default); returns the previous one.
EngineLogHandler SetEngineLogHandler(EngineLogHandler handler);
/// Sends one line to the handler.
void EngineLog(EngineLogKind kind, const std::string& line);

/// `<Class>::<callback>: <ExceptionType>: <message> (on '<object name>')`, the class being the target's
/// registered class name and the object name its (game object's) name.
std::string FormatCallbackException(const Object& target, const char* callback, const std::exception& error);

/// Runs `body`; an exception escaping it is reported as an `Exception` line and swallowed. Returns false
/// when the body threw. `target` is read only when reporting.
template <typename F>
bool CallGuarded(const Object& target, const char* callback, F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return true;
    } catch (const std::exception& error) {
        try {
            EngineLog(EngineLogKind::Exception, FormatCallbackException(target, callback, error));
        } catch (...) {
        }
    } catch (...) {
        try {
            EngineLog(EngineLogKind::Exception,
                      FormatCallbackException(target, callback, std::runtime_error("unknown exception")));
        } catch (...) {
        }
    }
    return false;
}

}  // namespace engine
