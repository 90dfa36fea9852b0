// Showing and hiding a panel.
#include "game/ui/UIPanel.h"

#include "engine/object/GameObject.h"

namespace game {

// The show hooks run after activation and the hide hooks before deactivation; the hidden callback
// comes last, once the object is inactive.
void UIPanel::Show(bool) {
    get_gameObject()->SetActive(true);
    OnShow();
    OnShown();
}

void UIPanel::Hide(TickAction onHidden) {
    if (!get_gameObject()->get_activeSelf()) {
        return;
    }
    OnHide();
    OnHidden();
    get_gameObject()->SetActive(false);
    if (onHidden) {
        onHidden();
    }
}

}  // namespace game
