// Whether the unlock notice has a character or an unlockable to grant.
#include "game/ui/UnlockNoticePanel.h"

#include <cstdint>

#include "engine/base/Exception.h"
#include "game/data/GameDatabase.h"
#include "game/data/SaveManager.h"
#include "game/levels/LevelManager.h"

namespace game {

namespace {

/// The group index of the save's last played level (0 when it is in no group).
int32_t ReachedGroup() {
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    int32_t group = 0;
    int32_t level = 0;
    LevelManager::Instance->GetLevelIndices(SaveManager::Instance->GetLastPlayedLevelName(), group, level);
    return group;
}

GameDatabase& Database() {
    engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
    return *GameDatabase::Instance;
}

}  // namespace

bool UnlockNoticePanel::HasNewFirstListUnlocks() {
    const int32_t reached = ReachedGroup();
    for (const CharacterRecord& record : Database().characters) {
        if (!record.excluded && record.requiredGroup <= reached &&
            !SaveManager::Instance->IsNameMarked(record.name)) {
            return true;
        }
    }
    return false;
}

bool UnlockNoticePanel::HasNewSecondListUnlocks() {
    const int32_t reached = ReachedGroup();
    for (const UnlockableRecord& record : Database().unlockables) {
        if (!record.excluded && record.requiredGroup <= reached &&
            !SaveManager::Instance->IsNameUnlocked(record.name)) {
            return true;
        }
    }
    return false;
}

}  // namespace game
