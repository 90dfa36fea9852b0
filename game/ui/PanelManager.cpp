// The panel manager's instance, its panel stack and its hide-then flow.
#include "game/ui/PanelManager.h"

#include <utility>

#include "engine/base/Exception.h"
#include "game/core/CommonUtils.h"
#include "game/core/SceneInstance.h"
#include "game/input/PlayerSlotManager.h"

namespace game {

// Manages open panels as a stack whose back is the top. OpenPanel adds a panel, first hiding the
// current top unless the new one is additive. CloseAll unwinds the stack from the top, while
// HideAllThen blocks input, hides the active child panels and leaves a follow-up action to a
// coroutine.
engine::Ref<PanelManager> PanelManager::Instance;

void PanelManager::Reflect(engine::Reflector<PanelManager>& v) {
    v.field("hudPanel", &PanelManager::hudPanel)
        .field("MainMenu", &PanelManager::MainMenu)
        .field("UnlockNotice", &PanelManager::UnlockNotice)
        .field("UnlockDetail", &PanelManager::UnlockDetail)
        .field("saveSlotPanel", &PanelManager::saveSlotPanel)
        .field("gameOverPanel", &PanelManager::gameOverPanel)
        .field("markerRoot", &PanelManager::markerRoot);
}

void PanelManager::Awake() {
    PublishInstance(Instance, this, "game.PanelManager");
    PanelStack.clear();
}

void PanelManager::OpenPanel(const engine::Ref<UIPanel>& panel, bool additive) {
    engine::CheckNotNull(panel, "panel");
    if (!PanelStack.empty() && !additive) {
        const engine::Ref<UIPanel> top = PanelStack.back().Panel;
        engine::CheckNotNull(top, "PanelManager.PanelStack top");
        // Push and show wait for the hide callback, so until it runs the old panel is still the
        // top. The panel is captured by value, which keeps the reference valid after this method
        // returns.
        top->Hide(engine::MakeDelegate<void()>([this, panel] {
            PanelStack.push_back(PanelEntry{panel, false});
            panel->Show(false);
        }));
        return;
    }
    PanelStack.push_back(PanelEntry{panel, additive});
    panel->Show(false);
}

void PanelManager::CloseAll() {
    while (!PanelStack.empty()) {
        const engine::Ref<UIPanel> panel = PanelStack.back().Panel;
        // The entry goes before Hide is called, so code run by Hide no longer sees this panel on
        // the stack.
        PanelStack.pop_back();
        if (panel) {
            panel->Hide(TickAction());
        }
    }
}

void PanelManager::HideAllThen(TickAction action) {
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    // Neither this method nor RunWhenHidden lifts the block again.
    PlayerSlotManager::Instance->SetInputBlocked(true);
    PanelStack.clear();
    // Panels are found among the children, not on the stack, so an active panel that was never
    // pushed is hidden too.
    for (const engine::Ref<UIPanel>& panel :
         CommonUtils::GetComponentsInChildrenList<UIPanel>(get_gameObject(), false)) {
        if (panel->get_gameObject()->get_activeSelf()) {
            panel->Hide(TickAction());
        }
    }
    StartCoroutine(RunWhenHidden(std::move(action)));
}

engine::Routine PanelManager::RunWhenHidden(TickAction action) {
    // Suspends once, so the action runs when the coroutine is resumed.
    co_yield nullptr;
    if (action) {
        action();
    }
}

}  // namespace game
