// PlayerRoster: the characters one player can play during a level: the entries, the one in play, their
// stored health and energy, and switching the character in play for another entry.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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
    /// Starts with the game root's default prefab for player 0 when there is one (the slot sets its
    /// player index later).
    PlayerRoster();
    virtual ~PlayerRoster() = default;
    PlayerRoster(const PlayerRoster&) = delete;
    PlayerRoster& operator=(const PlayerRoster&) = delete;

    std::map<int32_t, StoredStats> storedStats;
    std::vector<engine::Ref<engine::GameObject>> prefabs;
    int32_t currentIndex = 0;
    int32_t playerIndex = 0;
    /// Played by an outgoing character; by an arriving one (also a joining player).
    std::string switchOutAnimation = "SwitchOut";
    std::string appearAnimation = "Appear";
    bool switching = false;

    /// Empties the roster; unless `keepEmpty`, adds the game root's default prefab of this player index
    /// (the last one for a higher index; none while the game root has none).
    void Reset(bool keepEmpty);
    /// Appends the prefab of the database's character `characterName` (none for an unknown name, logged
    /// once per name; nothing for ""), then refills the stored values from the prefabs.
    void AddCharacter(std::string_view characterName);
    /// Stores the health and energy of this player's character under the entry in play; nothing without
    /// a character.
    void StoreStats();
    /// Every entry's values from its prefab's vitals: full health and, unless `healthOnly`, its energy;
    /// the first entry is in play again.
    void ResetStoredStats(bool healthOnly);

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
    /// Switches to the next entry (the first after the last).
    bool CycleCharacter();
    bool SwitchToFirst() { return SwitchTo(0); }
    /// False while switching, for the entry in play, with fewer than two entries or for an entry stored
    /// as down; otherwise starts the switch and returns true.
    bool SwitchTo(int32_t entry);
    /// This player's character is down (its vitals at or below 0 health) and the first entry is in play.
    bool IsCurrentDownAtFirst() const;

protected:
    /// Swaps the character in play for the one of `entry`: the outgoing one leaves (at once when dead),
    /// the new one lands on ground near the same spot with the same facing, status effects and
    /// controllable flag, and appears; `switching` ends when its appear animation has.
    virtual void StartSwitch(int32_t entry);
};

}  // namespace game
