// The bridge's start-up guard.
#include "game/analytics/TallyvoxBridge.h"

#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"

namespace game {

namespace {

bool& Started() {
    static bool started = false;
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::StaticsRegistry::Register("game.TallyvoxBridge", [] { started = false; });
    }
    return started;
}

}  // namespace

void TallyvoxBridge::Init(std::string_view appKey, std::string_view channel) {
    (void)appKey;
    (void)channel;
    bool& started = Started();
    if (started) {
        engine::Log::Write(engine::LogType::Log, "TallyvoxBridge::Init: already started");
        return;
    }
    // Set before the client starts, so a start that fails (no key) is not retried through here.
    started = true;
}

void TallyvoxBridge::OnPassFail(int32_t pass) {
    (void)pass;
}

bool TallyvoxBridge::get_started() {
    return Started();
}

}  // namespace game
