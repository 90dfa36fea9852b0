// TallyvoxBridge: the game's one door to the native analytics client.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

/// Static thin wrappers, one C entry point each; texts go to the client as NUL-terminated UTF-8 copies
/// (the game has no absent texts: an unused stage reference is empty, which the client reads as none).
/// Main thread only. Before `Init` the client ignores every event; the settings already take effect.
class TallyvoxBridge {
public:
    /// Starts the analytics client with the application key and channel on the first call; a later call
    /// only logs a line. Neither text is ever logged.
    static void Init(std::string_view appKey, std::string_view channel);
    static void SetLogMode(int32_t outputs, int32_t level);
    static void SetSessionMergeSeconds(int32_t seconds);
    /// The client keeps the low byte.
    static void SetUploadSwitch(int32_t on);
    /// Enables the log hook, then the client's crash capture.
    static void EnableCrashCapture();
    static void EnableOnlineParams();
    /// The remote parameter's value; `defaultValue` when the client has no usable value for `key`, the
    /// empty text for a parameter whose value is empty.
    static std::string GetOnlineParam(std::string_view key, std::string_view defaultValue);
    /// Reports the start of a stage (a level such as "2.10" or a plain name).
    static void OnSubStart(std::string_view stageName);
    /// Reports the end of the stage of that name.
    static void OnSubEnd(std::string_view stageName);
    /// Reports the end of the current stage: 0 failed, 1 passed.
    static void OnPassFail(int32_t pass);
    static void OnEvent(std::string_view name, std::string_view stage);
    static void OnBalance(std::string_view name, std::string_view item, int32_t value,
                          std::string_view stage);
    static void OnLevelUp(std::string_view name, std::string_view oldLevel, std::string_view newLevel,
                          std::string_view stage);
    static void OnBuy(std::string_view service, std::string_view item, int32_t count, std::string_view stage,
                      float value);
    static void OnUse(std::string_view item, int32_t count, std::string_view stage);
    static void OnExchange(std::string_view item, int32_t count, std::string_view stage);
    static void OnCollect(std::string_view item, int32_t count, std::string_view stage);
    static void OnReward(std::string_view item, int32_t count, std::string_view stage);
    static void OnShare(std::string_view service, std::string_view item, std::string_view stage);
    static void OnError(std::string_view type, std::string_view message);
    static void ClearStatus();
    static void SetStatus(std::string_view key, int32_t value, int32_t autoConvert);
    static void SetUser(std::string_view user, int32_t level, std::string_view text2, std::string_view text3,
                        std::string_view text4);
    /// True once `Init` ran.
    static bool get_started();
};

}  // namespace game
