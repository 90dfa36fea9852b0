// The HUD's player widgets.
#include "game/ui/HudPanel.h"

#include "engine/base/Exception.h"
#include "game/characters/Character.h"
#include "game/core/GameRoot.h"
#include "game/input/PlayerSlotManager.h"

namespace game {

// Keeps what the HUD shows as plain values in maps keyed by player index, plus one tracked enemy.
// Adding a player turns on the widget of its slot, and removal recomputes the slots from the game
// root. The update methods create a player's entry on first use, while the const getters search
// with find and return defaults for an unknown index, so reading never adds one.
void HudPanel::AddPlayerWidgets(const engine::Ref<Character>& character) {
    engine::CheckNotNull(character, "character");
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const int32_t index = GameRoot::Instance->GetPlayerId(character->get_gameObject());
    if (index != -1) {
        widgetsActive[index] = true;
    }
}

void HudPanel::RemovePlayerWidgets() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    for (int32_t i = 0; i < PlayerSlotManager::SlotCount; ++i) {
        // No leaving player is passed in, so the game root must have dropped the character before
        // this runs, or its widget stays active.
        widgetsActive[i] = GameRoot::Instance->GetPlayer(i).Get() != nullptr;
    }
}

void HudPanel::UpdateHealth(int32_t playerIndex, float current, float max) {
    HudPlayerValues& shown = values[playerIndex];
    shown.health = current;
    shown.maxHealth = max;
}

void HudPanel::SetHealthFill(int32_t playerIndex, float maxHealth) {
    // The bar's length is separate from the maxHealth that UpdateHealth stores; neither call
    // changes the other's field.
    values[playerIndex].healthFill = maxHealth;
}

void HudPanel::UpdateResource(int32_t playerIndex, float current, float max) {
    HudPlayerValues& shown = values[playerIndex];
    shown.energy = current;
    shown.maxEnergy = max;
}

void HudPanel::SetResourceFill(int32_t playerIndex, float value) {
    values[playerIndex].energyFill = value;
}

void HudPanel::PlayDamageFeedback(int32_t playerIndex) {
    ++values[playerIndex].damageFeedbacks;
}

void HudPanel::UpdateTrackedEnemyHealth(const engine::Ref<Character>& enemy, float current, float max) {
    trackedEnemy = enemy;
    trackedEnemyHealth = current;
    trackedEnemyMaxHealth = max;
}

void HudPanel::OnCharacterRemoved(const engine::Ref<Character>& character) {
    // Removing some other character leaves the bar alone. On a match only the reference is
    // cleared; the stored health numbers stay until the next update.
    if (trackedEnemy && trackedEnemy == character) {
        trackedEnemy = nullptr;
    }
}

bool HudPanel::IsWidgetActive(int32_t playerIndex) const {
    const auto found = widgetsActive.find(playerIndex);
    return found != widgetsActive.end() && found->second;
}

HudPlayerValues HudPanel::GetValues(int32_t playerIndex) const {
    const auto found = values.find(playerIndex);
    return found == values.end() ? HudPlayerValues() : found->second;
}

void HudPanel::RefreshPlayerPortrait(int32_t playerIndex) {
    ++portraitRefreshes[playerIndex];
}

int32_t HudPanel::GetPortraitRefreshes(int32_t playerIndex) const {
    const auto found = portraitRefreshes.find(playerIndex);
    return found == portraitRefreshes.end() ? 0 : found->second;
}

}  // namespace game
