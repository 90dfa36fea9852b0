// UIPanel: the base of every screen; here, showing and hiding its object with the hooks around them.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "game/core/TickHandlerOp.h"

namespace game {

/// Screens derive from it; `PanelManager` opens and closes them, other code shows and hides the ones it
/// does not stack (the HUD). Main thread only.
class UIPanel : public engine::MonoBehaviour {
    ENGINE_TYPE(UIPanel, engine::MonoBehaviour, "Ui.UIPanel")

public:
    /// Activates the panel's object, then `OnShow` and `OnShown`. `restoreSelection` gives the focus back
    /// to the button that had it when the panel was left.
    void Show(bool restoreSelection);
    /// Nothing (and no `onHidden`) when the panel's object is inactive. Otherwise `OnHide`, `OnHidden`,
    /// the object deactivated, then `onHidden` when set.
    void Hide(TickAction onHidden);

    virtual void OnShow() {}
    virtual void OnShown() {}
    virtual void OnHide() {}
    virtual void OnHidden() {}
};

}  // namespace game
