// TallyvoxBridge: the game's one door to the native analytics client.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

/// Static; main thread only.
class TallyvoxBridge {
public:
    /// Starts the analytics client with the application key and channel on the first call; a later call
    /// only logs a line. Neither text is ever logged.
    static void Init(std::string_view appKey, std::string_view channel);
    /// Reports the end of the current stage: 0 failed, 1 passed.
    static void OnPassFail(int32_t pass);
    /// True once `Init` ran.
    static bool get_started();
};

}  // namespace game
