// The panel manager's instance and its hide-then flow.
#include "game/ui/PanelManager.h"

#include <utility>

#include "engine/base/Exception.h"
#include "game/core/SceneInstance.h"
#include "game/input/PlayerSlotManager.h"

namespace game {

engine::Ref<PanelManager> PanelManager::Instance;

void PanelManager::Reflect(engine::Reflector<PanelManager>& v) {
    v.field("hudPanel", &PanelManager::hudPanel);
}

void PanelManager::Awake() {
    PublishInstance(Instance, this, "game.PanelManager");
}

void PanelManager::HideAllThen(TickAction action) {
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    PlayerSlotManager::Instance->SetInputBlocked(true);
    StartCoroutine(RunWhenHidden(std::move(action)));
}

engine::Routine PanelManager::RunWhenHidden(TickAction action) {
    co_yield nullptr;
    if (action) {
        action();
    }
}

}  // namespace game
