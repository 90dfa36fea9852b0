// Debug's log calls over the log core, and the replaceable line-drawing hook.
#include "engine/system/Debug.h"

#include <string>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

// Forwards each log call to the log core with its own entry type, and sends lines and rays to one
// process-wide drawing hook. The hook lives in a function-local static whose first use registers a
// reset that empties it again.
Debug::DrawLineHook& TheHook() {
    static Debug::DrawLineHook hook;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.system.debug", [] { Debug::SetDrawLineHook({}); });
        return true;
    }();
    (void)registered;
    return hook;
}

}  // namespace

void Debug::Log(std::string_view message) {
    engine::Log::Write(LogType::Log, message);
}

void Debug::LogWarning(std::string_view message) {
    engine::Log::Write(LogType::Warning, message);
}

void Debug::LogError(std::string_view message) {
    engine::Log::Write(LogType::Error, message);
}

void Debug::LogAssertion(std::string_view message) {
    engine::Log::Write(LogType::Assert, message);
}

void Debug::LogException(const std::exception& exception) {
    engine::Log::Write(LogType::Exception,
                       std::string(ExceptionTypeName(exception)) + ": " + exception.what());
}

void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration) {
    const DrawLineHook& hook = TheHook();
    // Calling an empty std::function would throw, so drawing without a hook ends here.
    if (hook) {
        hook(start, end, color, duration);
    }
}

void Debug::DrawRay(const Vector3& start, const Vector3& direction, const Color& color, float duration) {
    // A ray from (1, 0, 0) with direction (0, 2, 0) ends at (1, 2, 0); the direction's length
    // counts.
    DrawLine(start, start + direction, color, duration);
}

Debug::DrawLineHook Debug::SetDrawLineHook(DrawLineHook hook) {
    // Handing back the old hook lets a caller restore it later.
    return std::exchange(TheHook(), std::move(hook));
}

}  // namespace engine
