// PanelManager: the screens' manager; here, the HUD it holds and hiding every panel before an action.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Routine.h"
#include "game/core/TickHandlerOp.h"
#include "game/ui/HudPanel.h"

namespace game {

/// A component of the game scene; `Instance` is set when it wakes.
class PanelManager : public engine::MonoBehaviour {
    ENGINE_TYPE(PanelManager, engine::MonoBehaviour, "Ui.PanelManager")

public:
    static engine::Ref<PanelManager> Instance;

    engine::Ref<HudPanel> hudPanel;

    static void Reflect(engine::Reflector<PanelManager>& v);

    void Awake() override;

    /// Adds one input block, hides every panel and, once none shows (from the next frame on), runs
    /// `action`.
    void HideAllThen(TickAction action);

private:
    engine::Routine RunWhenHidden(TickAction action);
};

}  // namespace game
