// The roster's entries, stored values and the choice of the next entry.
#include "game/input/PlayerRoster.h"

#include "engine/base/Exception.h"
#include "game/core/GameRoot.h"

namespace game {

PlayerRoster::PlayerRoster() {
    if (GameRoot::Instance && !GameRoot::Instance->playerPrefabs.empty()) {
        prefabs.push_back(GameRoot::Instance->playerPrefabs.front());
    }
}

engine::Ref<engine::GameObject> PlayerRoster::GetCurrentPrefab() const {
    if (currentIndex < 0 || static_cast<size_t>(currentIndex) >= prefabs.size()) {
        return nullptr;
    }
    return prefabs[static_cast<size_t>(currentIndex)];
}

bool PlayerRoster::GetStoredStats(int32_t entry, float& health, float& energy) const {
    const auto found = storedStats.find(entry);
    if (found == storedStats.end()) {
        health = 0.0f;
        energy = 0.0f;
        return false;
    }
    health = found->second.health;
    energy = found->second.energy;
    return true;
}

int32_t PlayerRoster::FindNextAvailable() const {
    if (prefabs.size() < 2) {
        return -1;
    }
    for (const auto& [entry, stats] : storedStats) {
        if (stats.health > 0.0f && entry != currentIndex) {
            return entry;
        }
    }
    return -1;
}

bool PlayerRoster::SwitchToNextAvailable() {
    const int32_t next = FindNextAvailable();
    return next != -1 && SwitchTo(next);
}

bool PlayerRoster::SwitchTo(int32_t entry) {
    if (switching || entry == currentIndex || prefabs.size() < 2) {
        return false;
    }
    const auto found = storedStats.find(entry);
    if (found != storedStats.end() && found->second.health <= 0.0f) {
        return false;
    }
    switching = true;
    StartSwitch(entry);
    return true;
}

void PlayerRoster::StartSwitch(int32_t) {
    throw engine::NotSupportedError("PlayerRoster::StartSwitch: character switching is not supported yet");
}

}  // namespace game
