// UnlockNoticePanel: the notice that grants newly available characters and unlockables; here, whether
// either list has something to grant.
#pragma once

#include "game/ui/UIPanel.h"

namespace game {

/// Reached through `PanelManager::UnlockNotice`. The lists are built on each call from the game
/// database's records: those not excluded, whose required group index is at most the group index of the
/// save's last played level, and that the save has not granted yet (characters: not marked;
/// unlockables: not unlocked).
class UnlockNoticePanel : public UIPanel {
    ENGINE_TYPE(UnlockNoticePanel, UIPanel, "Ui.UnlockNoticePanel")

public:
    /// A character is available. Needs the game database, the save manager and the level manager.
    static bool HasNewFirstListUnlocks();
    /// An unlockable is available.
    static bool HasNewSecondListUnlocks();
};

}  // namespace game
