// The game's log calls and debug drawing.
#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

/// Log calls go to the log core (any thread); each raises `Application`'s log event on the calling
/// thread. Drawing goes to a replaceable hook, a no-op until the renderer installs its overlay.
class Debug {
public:
    /// Draws a line in world units for `duration` seconds (0: this frame).
    using DrawLineHook =
        std::function<void(const Vector3& start, const Vector3& end, const Color& color, float duration)>;

    /// An information entry (`LogType::Log`).
    static void Log(std::string_view message);
    /// A `LogType::Warning` entry.
    static void LogWarning(std::string_view message);
    /// A `LogType::Error` entry.
    static void LogError(std::string_view message);
    /// A `LogType::Assert` entry.
    static void LogAssertion(std::string_view message);
    /// A `LogType::Exception` entry reading "<ExceptionType>: <message>".
    static void LogException(const std::exception& exception);

    /// A line from `start` to `end` through the hook.
    static void DrawLine(const Vector3& start, const Vector3& end, const Color& color = Color::white,
                         float duration = 0.0f);
    /// A line from `start` to `start + direction` through the hook.
    static void DrawRay(const Vector3& start, const Vector3& direction, const Color& color = Color::white,
                        float duration = 0.0f);
    /// Installs the drawing hook (an empty one draws nothing); returns the previous one. Main thread.
    static DrawLineHook SetDrawLineHook(DrawLineHook hook);

    /// Whether this is a development build (compiled without NDEBUG).
    static constexpr bool get_isDebugBuild() noexcept {
#ifdef NDEBUG
        return false;
#else
        return true;
#endif
    }
};

}  // namespace engine
