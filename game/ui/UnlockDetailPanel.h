// UnlockDetailPanel: shows what an unlock notice granted; here, whether closing it loads the saved level.
#pragma once

#include "game/ui/UIPanel.h"

namespace game {

/// Reached through `PanelManager::UnlockDetail`.
class UnlockDetailPanel : public UIPanel {
    ENGINE_TYPE(UnlockDetailPanel, UIPanel, "Ui.UnlockDetailPanel")

public:
    /// Closing loads the saved level instead of returning to the main menu (the level flow sets it).
    bool LoadLevelOnClose = false;

    void set_LoadLevelOnClose(bool value) noexcept { LoadLevelOnClose = value; }
};

}  // namespace game
