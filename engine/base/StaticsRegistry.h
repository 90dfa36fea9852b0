// The resets of every process-wide static of the engine and the game, so tests can start clean.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

class StaticsRegistry {
public:
    /// Records how to reset the static called `name` (registering a name again replaces its reset).
    /// Call it from the code that sets the static up, never from a static initialiser.
    static void Register(std::string_view name, std::function<void()> reset);

    /// Forgets the reset of `name`; false when none was registered.
    static bool Unregister(std::string_view name);

    /// Runs every registered reset, in ordinal order of the names. Every reset runs even when one
    /// throws; the first exception is raised again afterwards.
    static void ResetAll();

    /// Number of registered statics.
    static int32_t get_Count();
};

}  // namespace engine
