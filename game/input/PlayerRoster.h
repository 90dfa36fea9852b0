// PlayerRoster: the characters one player can play during a level; here, the entries, the one in play,
// their stored health and energy, and the choice of the next usable entry.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/object/GameObject.h"

namespace game {

/// The values an entry carries between plays.
struct StoredStats {
    float health = 0.0f;
    float energy = 0.0f;
};

/// Owned by its player slot. Main thread only.
class PlayerRoster {
public:
    /// Starts with the game root's default prefab for player 0 (the slot sets its player index later).
    PlayerRoster();
    virtual ~PlayerRoster() = default;
    PlayerRoster(const PlayerRoster&) = delete;
    PlayerRoster& operator=(const PlayerRoster&) = delete;

    std::map<int32_t, StoredStats> storedStats;
    std::vector<engine::Ref<engine::GameObject>> prefabs;
    int32_t currentIndex = 0;
    int32_t playerIndex = 0;
    bool switching = false;

    /// The entry in play (null when the roster is empty or the index is past its end).
    engine::Ref<engine::GameObject> GetCurrentPrefab() const;
    int32_t get_CurrentIndex() const noexcept { return currentIndex; }
    /// The stored values of `entry`; false (both 0) when it has none.
    bool GetStoredStats(int32_t entry, float& health, float& energy) const;
    /// The lowest stored entry with health above 0 that is not in play; -1 with fewer than two entries.
    int32_t FindNextAvailable() const;
    bool HasNextAvailable() const { return FindNextAvailable() != -1; }
    /// Switches to `FindNextAvailable`; false when there is none.
    bool SwitchToNextAvailable();
    /// False while switching, for the entry in play, with fewer than two entries or for an entry stored
    /// as down; otherwise starts the switch and returns true.
    bool SwitchTo(int32_t entry);

protected:
    /// Swaps the character in play for the one of `entry`.
    virtual void StartSwitch(int32_t entry);
};

}  // namespace game
