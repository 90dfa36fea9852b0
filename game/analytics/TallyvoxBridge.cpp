// TallyvoxBridge: the start-up guard and the copies handed to the C entry points.
#include "game/analytics/TallyvoxBridge.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"
#include "game/analytics/AnalyticsApi.h"
#include "game/analytics/TallyvoxLogHook.h"

namespace game {

namespace {

// Forwards each bridge call to one C function of the analytics client, turning string views into
// temporary NUL-terminated copies on the way. The only state kept here is the started flag, which
// Init and get_started both reach through one accessor. The first use of that accessor also
// registers a callback that puts the flag back to false, after which Init would call the client
// again. Apart from Init no wrapper looks at the flag, so calls made before Init still reach the
// client. GetOnlineParam is the one wrapper that takes over memory from the client and has to
// release it.
bool& Started() {
    static bool started = false;
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::StaticsRegistry::Register("game.TallyvoxBridge", [] { started = false; });
    }
    return started;
}

// A NUL-terminated copy for the length of the call.
std::string C(std::string_view text) {
    // A string_view need not end in a NUL, so its data pointer cannot go to a C function directly.
    // The returned temporary lives until the end of the full expression that contains the call, so
    // its c_str() must not be stored for later. A C reader stops at the first NUL inside the text.
    return std::string(text);
}

}  // namespace

void TallyvoxBridge::Init(std::string_view appKey, std::string_view channel) {
    bool& started = Started();
    if (started) {
        engine::Log::Write(engine::LogType::Log, "TallyvoxBridge::Init: already started");
        return;
    }
    // Set before the client starts, so a start that fails (no key) is not retried through here.
    started = true;
    analytics_init(C(appKey).c_str(), C(channel).c_str());
}

void TallyvoxBridge::SetLogMode(int32_t outputs, int32_t level) {
    analytics_setLogMode(outputs, level);
}

void TallyvoxBridge::SetSessionMergeSeconds(int32_t seconds) {
    analytics_setSessionMergeSeconds(seconds);
}

void TallyvoxBridge::SetUploadSwitch(int32_t on) {
    // The mask keeps the low byte: 1 stays 1, 256 becomes 0 and -1 becomes 255.
    analytics_setUploadSwitch(static_cast<uint8_t>(on & 0xFF));
}

void TallyvoxBridge::EnableCrashCapture() {
    TallyvoxLogHook::Enable();
    analytics_enableCrashCapture();
}

void TallyvoxBridge::EnableOnlineParams() {
    analytics_enableOnlineParams();
}

std::string TallyvoxBridge::GetOnlineParam(std::string_view key, std::string_view defaultValue) {
    int32_t length = 0;
    // The answer comes in two parts, the returned pointer and the length, and both are needed to
    // tell a missing value from an empty one.
    const char* native = analytics_getOnlineParam(C(key).c_str(), &length, nullptr);
    const bool present = native != nullptr;
    // The copy has to be made before the buffer is released on the next line. It runs to the first
    // NUL; length is not used to bound it.
    std::string value = present ? std::string(native) : std::string();
    // The returned buffer belongs to this caller and is released exactly once, before the branches
    // below can return. free accepts null, so a missing value needs no check.
    std::free(const_cast<char*>(native));
    // A negative length, or a positive length without a buffer, yields the default. Length 0
    // yields the empty text whether or not there is a buffer, so a parameter deliberately set to
    // empty does not fall back. For example, length 3 with "abc" gives "abc", -1 gives the
    // default, and 0 with null gives "".
    if (length < 0 || (length > 0 && !present)) {
        return std::string(defaultValue);
    }
    return length == 0 ? std::string() : value;
}

void TallyvoxBridge::OnSubStart(std::string_view stageName) {
    analytics_onSubStart(C(stageName).c_str());
}

void TallyvoxBridge::OnSubEnd(std::string_view stageName) {
    analytics_onSubEnd(C(stageName).c_str());
}

void TallyvoxBridge::OnPassFail(int32_t pass) {
    analytics_onPassFail(pass);
}

void TallyvoxBridge::OnEvent(std::string_view name, std::string_view stage) {
    analytics_onEvent(C(name).c_str(), C(stage).c_str());
}

void TallyvoxBridge::OnBalance(std::string_view name, std::string_view item, int32_t value,
                               std::string_view stage) {
    analytics_onBalance(C(name).c_str(), C(item).c_str(), value, C(stage).c_str());
}

void TallyvoxBridge::OnLevelUp(std::string_view name, std::string_view oldLevel, std::string_view newLevel,
                               std::string_view stage) {
    analytics_onLevelUp(C(name).c_str(), C(oldLevel).c_str(), C(newLevel).c_str(), C(stage).c_str());
}

void TallyvoxBridge::OnBuy(std::string_view service, std::string_view item, int32_t count,
                           std::string_view stage, float value) {
    analytics_onBuy(C(service).c_str(), C(item).c_str(), count, C(stage).c_str(), value);
}

void TallyvoxBridge::OnUse(std::string_view item, int32_t count, std::string_view stage) {
    analytics_onUse(C(item).c_str(), count, C(stage).c_str());
}

void TallyvoxBridge::OnExchange(std::string_view item, int32_t count, std::string_view stage) {
    analytics_onExchange(C(item).c_str(), count, C(stage).c_str());
}

void TallyvoxBridge::OnCollect(std::string_view item, int32_t count, std::string_view stage) {
    analytics_onCollect(C(item).c_str(), count, C(stage).c_str());
}

void TallyvoxBridge::OnReward(std::string_view item, int32_t count, std::string_view stage) {
    analytics_onReward(C(item).c_str(), count, C(stage).c_str());
}

void TallyvoxBridge::OnShare(std::string_view service, std::string_view item, std::string_view stage) {
    analytics_onShare(C(service).c_str(), C(item).c_str(), C(stage).c_str());
}

void TallyvoxBridge::OnError(std::string_view type, std::string_view message) {
    analytics_onError(C(type).c_str(), C(message).c_str());
}

void TallyvoxBridge::ClearStatus() {
    analytics_clearStatus();
}

void TallyvoxBridge::SetStatus(std::string_view key, int32_t value, int32_t autoConvert) {
    analytics_setStatus(C(key).c_str(), value, autoConvert);
}

void TallyvoxBridge::SetUser(std::string_view user, int32_t level, std::string_view text2,
                             std::string_view text3, std::string_view text4) {
    analytics_setUser(C(user).c_str(), level, C(text2).c_str(), C(text3).c_str(), C(text4).c_str());
}

bool TallyvoxBridge::get_started() {
    // This tells that Init was called, not that the client accepted the key, because the flag is
    // set before the client is started.
    return Started();
}

}  // namespace game
