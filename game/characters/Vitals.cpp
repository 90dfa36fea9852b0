// Health and energy bounds and the HUD refresh.
#include "game/characters/Vitals.h"

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "game/core/GameRoot.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

void Vitals::Reflect(engine::Reflector<Vitals>& v) {
    v.field("MaxHealth", &Vitals::MaxHealth).field("Energy", &Vitals::Energy);
}

void Vitals::Awake() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const bool modeB = GameRoot::Instance->modeFlagB;
    BaseMaxHealth = modeB ? MaxHealth * ModeBHealthFactor : MaxHealth;
    MaxEnergy = modeB ? ModeBMaxEnergy : DefaultMaxEnergy;
    BaseMaxEnergy = MaxEnergy;
    MaxHealth = BaseMaxHealth;
    Health = MaxHealth;
    Energy = 0.0f;
}

void Vitals::SetHealth(float value) {
    Health = engine::Mathf::Clamp(value, 0.0f, MaxHealth);
}

void Vitals::Heal(float amount) {
    Health = engine::Mathf::Min(Health + amount, MaxHealth);
}

void Vitals::SetEnergy(float value) {
    Energy = engine::Mathf::Clamp(value, 0.0f, MaxEnergy);
}

void Vitals::RefreshHud() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const int32_t index = GameRoot::Instance->GetPlayerId(get_gameObject());
    if (index == -1) {
        return;
    }
    engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
    const engine::Ref<HudPanel> hud = PanelManager::Instance->hudPanel;
    engine::CheckNotNull(hud, "PanelManager.hudPanel");
    hud->UpdateHealth(index, Health, MaxHealth);
    hud->UpdateResource(index, Energy, MaxEnergy);
}

}  // namespace game
