// PanelManager: the screens' manager; here, the screens the game root and the characters reach, the stack
// of open panels, and hiding every panel before an action.
#pragma once

#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Routine.h"
#include "game/core/TickHandlerOp.h"
#include "game/ui/HudPanel.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UnlockDetailPanel.h"
#include "game/ui/UnlockNoticePanel.h"

namespace game {

/// One open panel; `Additive`: opened over the previous one without hiding it.
struct PanelEntry {
    engine::Ref<UIPanel> Panel;
    bool Additive = false;
};

/// A component of the game scene; `Instance` is set when it wakes.
class PanelManager : public engine::MonoBehaviour {
    ENGINE_TYPE(PanelManager, engine::MonoBehaviour, "Ui.PanelManager")

public:
    static engine::Ref<PanelManager> Instance;

    engine::Ref<HudPanel> hudPanel;
    engine::Ref<UIPanel> MainMenu;
    engine::Ref<UnlockNoticePanel> UnlockNotice;
    engine::Ref<UnlockDetailPanel> UnlockDetail;
    /// Shown once the home level has loaded.
    engine::Ref<UIPanel> saveSlotPanel;
    /// Shown once the level after a defeat has loaded.
    engine::Ref<UIPanel> gameOverPanel;
    /// The open panels, the top last.
    std::vector<PanelEntry> PanelStack;
    /// Players' name markers are spawned under it.
    engine::Ref<engine::GameObject> markerRoot;

    static void Reflect(engine::Reflector<PanelManager>& v);

    void Awake() override;

    /// Opens `panel` on top: over an open panel and not `additive`, the top panel is hidden first and
    /// `panel` is shown once it is; otherwise `panel` shows at once beside the one below.
    void OpenPanel(const engine::Ref<UIPanel>& panel, bool additive);
    /// Hides and pops every stacked panel; nothing is shown again.
    void CloseAll();
    /// Adds one input block, empties the stack, hides every panel and, once none shows (from the next
    /// frame on), runs `action`.
    void HideAllThen(TickAction action);

private:
    engine::Routine RunWhenHidden(TickAction action);
};

}  // namespace game
