// The roster's entries, stored values and the choice of the next entry.
#include "game/input/PlayerRoster.h"

#include <algorithm>
#include <set>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/base/Text.h"
#include "engine/system/Debug.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/GameRoot.h"
#include "game/data/GameDatabase.h"

namespace game {

namespace {

/// The unknown character names already reported.
std::set<std::string, engine::OrdinalLessCompare>& ReportedNames() {
    static std::set<std::string, engine::OrdinalLessCompare> names;
    // The initializer of this static runs on the first call alone, so the clearing callback is
    // registered once however often the set is fetched. Clearing the set lets a name be reported
    // again.
    static const bool registered = [] {
        engine::StaticsRegistry::Register("game.PlayerRoster", [] { ReportedNames().clear(); });
        return true;
    }();
    (void)registered;
    return names;
}

// Finds the vitals on the object or below it. Both the object and the result are checked under the
// same label `what`, so callers can use the returned reference directly.
engine::Ref<Vitals> VitalsOf(const engine::Ref<engine::GameObject>& object, bool includeInactive,
                             const char* what) {
    engine::CheckNotNull(object, what);
    const engine::Ref<Vitals> vitals = object->GetComponentInChildren<Vitals>(includeInactive);
    engine::CheckNotNull(vitals, what);
    return vitals;
}

}  // namespace

// `playerIndex` is still 0 at this point, so the front prefab is the matching default. Without a
// game root the roster simply starts empty.
PlayerRoster::PlayerRoster() {
    if (GameRoot::Instance && !GameRoot::Instance->playerPrefabs.empty()) {
        prefabs.push_back(GameRoot::Instance->playerPrefabs.front());
    }
}

void PlayerRoster::Reset(bool keepEmpty) {
    // Only the prefabs are replaced here. `storedStats` and `currentIndex` keep their old values
    // until `ResetStoredStats` runs, which `AddCharacter` does.
    prefabs.clear();
    if (keepEmpty) {
        return;
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const std::vector<engine::Ref<engine::GameObject>>& defaults = GameRoot::Instance->playerPrefabs;
    if (defaults.empty()) {
        // A configuration fault, reported when a player is spawned from the empty roster.
        return;
    }
    // With two defaults, `last` is 1: player 0 gets entry 0, and players 1 and 3 both get entry 1.
    // The return above for an empty list keeps `last` from being -1, which would give the clamp an
    // upper bound below its lower one.
    const int32_t last = static_cast<int32_t>(defaults.size()) - 1;
    prefabs.push_back(defaults[static_cast<size_t>(std::clamp(playerIndex, 0, last))]);
}

void PlayerRoster::AddCharacter(std::string_view characterName) {
    engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
    if (const CharacterRecord* record = GameDatabase::Instance->FindCharacter(characterName)) {
        prefabs.push_back(record->prefab);
    } else if (!characterName.empty() && ReportedNames().insert(std::string(characterName)).second) {
        engine::Debug::LogWarning("PlayerRoster::AddCharacter: the game database has no character \"" +
                                  std::string(characterName) + "\"; no entry added");
    }
    // This also runs when no entry was added, so even an unknown name refills the stored values
    // and puts entry 0 back in play.
    ResetStoredStats(false);
}

void PlayerRoster::StoreStats() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const engine::Ref<Character> character = GameRoot::Instance->GetPlayer(playerIndex);
    if (!character) {
        return;
    }
    const engine::Ref<Vitals> vitals =
        VitalsOf(character->get_gameObject(), false, "Vitals of the player character");
    // Creates the record if the entry has none yet. The values go under `currentIndex`, so a
    // switch has to call this before it changes the index.
    StoredStats& stored = storedStats[currentIndex];
    stored.health = vitals->get_Health();
    stored.energy = vitals->get_Energy();
}

void PlayerRoster::ResetStoredStats(bool healthOnly) {
    for (size_t i = 0; i < prefabs.size(); ++i) {
        // Inactive children are searched too, unlike for a character in play. Health comes from
        // `MaxHealth`, but energy comes from the prefab's current `Energy`, not from a maximum.
        const engine::Ref<Vitals> vitals = VitalsOf(prefabs[i], true, "Vitals of the roster prefab");
        StoredStats& stored = storedStats[static_cast<int32_t>(i)];
        stored.health = vitals->MaxHealth;
        if (!healthOnly) {
            stored.energy = vitals->Energy;
        }
    }
    currentIndex = 0;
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
    // The map is ordered by entry, so the first match is the lowest. With entry 0 in play and
    // stored health 0: 50, 1: 0, 2: 80, entry 0 is skipped as current and entry 1 as down, and the
    // result is 2.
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

bool PlayerRoster::CycleCharacter() {
    const int32_t next = currentIndex + 1;
    // With three prefabs and entry 2 in play, `next` is 3 and wraps to 0. An entry stored as down
    // is not skipped: `SwitchTo` refuses it and the cycle returns false, whereas
    // `SwitchToNextAvailable` looks further.
    return SwitchTo(static_cast<size_t>(next) >= prefabs.size() ? 0 : next);
}

bool PlayerRoster::SwitchTo(int32_t entry) {
    if (switching || entry == currentIndex || prefabs.size() < 2) {
        return false;
    }
    const auto found = storedStats.find(entry);
    // An entry without a stored record counts as available; only a record at or below 0 health
    // blocks the switch.
    if (found != storedStats.end() && found->second.health <= 0.0f) {
        return false;
    }
    // Set before the switch starts, so a second request is refused until the callback at the end
    // of `StartSwitch` clears it.
    switching = true;
    StartSwitch(entry);
    return true;
}

bool PlayerRoster::IsCurrentDownAtFirst() const {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const engine::Ref<Character> character = GameRoot::Instance->GetPlayer(playerIndex);
    engine::CheckNotNull(character, "the player character");
    // Reads the live vitals, not the stored ones, which hold the values of the last `StoreStats`
    // or `ResetStoredStats`.
    return VitalsOf(character->get_gameObject(), false, "Vitals of the player character")->get_Health() <=
               0.0f &&
           currentIndex == 0;
}

}  // namespace game
