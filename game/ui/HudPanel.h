// HudPanel: the in-play display; here, the player widgets the player registry and the vitals drive.
#pragma once

#include <cstdint>
#include <map>

#include "game/ui/UIPanel.h"

namespace game {

class Character;

/// The bars a player's widget shows.
struct HudPlayerValues {
    float health = 0.0f;
    float maxHealth = 0.0f;
    float energy = 0.0f;
    float maxEnergy = 0.0f;
    /// The bars' full lengths.
    float healthFill = 0.0f;
    float energyFill = 0.0f;
    /// Damage animations played on the widget.
    int32_t damageFeedbacks = 0;
};

/// Reached through `PanelManager::hudPanel`.
class HudPanel : public UIPanel {
    ENGINE_TYPE(HudPanel, UIPanel, "Ui.HudPanel")

public:
    /// Binds the widgets of a joining player to `character` (its slot: `GameRoot::GetPlayerId`).
    void AddPlayerWidgets(const engine::Ref<Character>& character);
    /// Each slot's widget is active only while the slot has a registered character.
    void RemovePlayerWidgets();
    /// A player joined the running level with `character` (already attached); nothing more to show.
    void OnPlayerJoined(const engine::Ref<Character>&) {}
    /// The health bar and value of player `playerIndex`.
    void UpdateHealth(int32_t playerIndex, float current, float max);
    /// The energy bar and value of player `playerIndex`.
    void UpdateResource(int32_t playerIndex, float current, float max);
    /// The full length of player `playerIndex`'s health bar.
    void SetHealthFill(int32_t playerIndex, float value);
    /// The full length of player `playerIndex`'s energy bar.
    void SetResourceFill(int32_t playerIndex, float value);
    /// The damage animation on player `playerIndex`'s widget.
    void PlayDamageFeedback(int32_t playerIndex);
    /// Shows the enemy health bar for `enemy` and tracks it.
    void UpdateTrackedEnemyHealth(const engine::Ref<Character>& enemy, float current, float max);
    /// Drops the enemy health bar when it tracks `character` (released to the pool).
    void OnCharacterRemoved(const engine::Ref<Character>& character);
    /// The same for a character that died.
    void OnCharacterDied(const engine::Ref<Character>& character) { OnCharacterRemoved(character); }
    /// Redraws the per-player score entries (after a player is announced out).
    void RefreshScoreboard() { ++scoreboardRefreshes; }
    int32_t get_ScoreboardRefreshes() const noexcept { return scoreboardRefreshes; }
    engine::Ref<Character> get_TrackedEnemy() const noexcept { return trackedEnemy; }
    /// Redraws player `playerIndex`'s widget (an animated player does it while it attacks).
    void RefreshPlayerPortrait(int32_t playerIndex);

    /// Whether player `playerIndex`'s widget shows.
    bool IsWidgetActive(int32_t playerIndex) const;
    /// What player `playerIndex`'s widget shows (zero when it was never updated).
    HudPlayerValues GetValues(int32_t playerIndex) const;
    /// What the enemy health bar shows (current, max).
    float get_TrackedEnemyHealth() const noexcept { return trackedEnemyHealth; }
    float get_TrackedEnemyMaxHealth() const noexcept { return trackedEnemyMaxHealth; }
    /// How often player `playerIndex`'s portrait was redrawn.
    int32_t GetPortraitRefreshes(int32_t playerIndex) const;

private:
    // Keyed by player index, looked up only.
    std::map<int32_t, bool> widgetsActive;
    std::map<int32_t, HudPlayerValues> values;
    std::map<int32_t, int32_t> portraitRefreshes;
    engine::Ref<Character> trackedEnemy;
    float trackedEnemyHealth = 0.0f;
    float trackedEnemyMaxHealth = 0.0f;
    int32_t scoreboardRefreshes = 0;
};

}  // namespace game
