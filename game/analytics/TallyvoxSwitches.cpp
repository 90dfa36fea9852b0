// TallyvoxSwitches: three atomics and their reset.
#include "game/analytics/TallyvoxSwitches.h"

#include <atomic>

#include "engine/base/StaticsRegistry.h"

namespace game {
namespace {

// Holds three independent switches in one process-wide object, which the static getters and
// setters read and write without a lock. A statics reset stores the starting values again; those
// in the reset handler must match the initialisers here.
struct Switches {
    std::atomic<uint8_t> upload{1};
    std::atomic<int32_t> sessionMerge{-1};
    std::atomic<bool> onlineParams{false};
};

// Made on first use and never deleted. The reset stores the values one by one, so a reader on
// another thread may see some already reset and others not.
Switches& Values() {
    static Switches* values = [] {
        auto* made = new Switches();
        engine::StaticsRegistry::Register("game.analytics.TallyvoxSwitches", [made] {
            made->upload.store(1);
            made->sessionMerge.store(-1);
            made->onlineParams.store(false);
        });
        return made;
    }();
    return *values;
}

}  // namespace

uint8_t TallyvoxSwitches::get_UploadSwitch() {
    return Values().upload.load();
}

void TallyvoxSwitches::set_UploadSwitch(uint8_t value) {
    Values().upload.store(value);
}

int32_t TallyvoxSwitches::get_SessionMergeSeconds() {
    return Values().sessionMerge.load();
}

void TallyvoxSwitches::set_SessionMergeSeconds(int32_t value) {
    Values().sessionMerge.store(value);
}

bool TallyvoxSwitches::get_OnlineParamsEnabled() {
    return Values().onlineParams.load();
}

void TallyvoxSwitches::set_OnlineParamsEnabled(bool value) {
    Values().onlineParams.store(value);
}

}  // namespace game
