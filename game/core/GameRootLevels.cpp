// The game root's level flows: every change of level it starts, with what its load's callbacks do to
// the players, the world flags and the save.
#include <string>
#include <utility>

#include "engine/base/Assert.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/system/Debug.h"
#include "game/analytics/TallyvoxBridge.h"
#include "game/core/GameRoot.h"
#include "game/core/SpawnRegistry.h"
#include "game/data/GameDatabase.h"
#include "game/data/SaveManager.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/levels/WaveSpawner.h"
#include "game/objects/ThresholdCounter.h"
#include "game/objects/UiEffectSpawner.h"
#include "game/online/NetSessionManager.h"
#include "game/ui/PanelManager.h"

namespace game {

namespace {

// Level loads use the fade of style 3, the load after a defeat (and the reload that follows it) style 2.
constexpr int32_t kFadeStyle = 3;
constexpr int32_t kDefeatFadeStyle = 2;

// The instance is looked up on each call instead of being kept, so a callback that runs after a
// load works with the manager of that moment.
LevelManager& Levels() {
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    return *LevelManager::Instance;
}

SaveManager& Save() {
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    return *SaveManager::Instance;
}

GameDatabase& Database() {
    engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
    return *GameDatabase::Instance;
}

PlayerSlotManager& Slots() {
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    return *PlayerSlotManager::Instance;
}

PanelManager& Panels() {
    engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
    return *PanelManager::Instance;
}

void DespawnAll() {
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    SpawnRegistry::Instance->DespawnAll();
}

// The flows call this when they are requested, after the busy test and before the fade, so a
// dropped flow leaves the score as it was.
void ResetMeterScore() {
    engine::CheckNotNull(ThresholdCounter::Instance, "ThresholdCounter.Instance");
    ThresholdCounter::Instance->ResetScore();
}

/// The loaded stage (required).
StageController& Stage() {
    // The answer depends on when this is called: before `LoadLevel` it is the stage being left, in
    // an after-load callback the stage just loaded.
    const engine::Ref<StageController> stage = Levels().currentStage;
    engine::CheckNotNull(stage, "LevelManager.currentStage");
    return *stage;
}

void ShowPanel(const engine::Ref<UIPanel>& panel, const char* name) {
    engine::CheckNotNull(panel, name);
    panel->Show(false);
}

// An empty action stands for "nothing to run", so callers may leave out a completion.
void Complete(const TickAction& completion) {
    if (completion) {
        completion();
    }
}

/// A clean world before a fresh start: no players, no spawned objects, every slot free, every roster
/// refilled.
void ClearWorldForFreshStart(GameRoot& root) {
    // The players go first, so the registry and the camera targets are already empty when the
    // remaining spawned objects are despawned. With the slots free, the next `SpawnAllPlayers`
    // falls back to slot 0 unless a slot is assigned in between.
    root.ClearPlayers();
    DespawnAll();
    Slots().ReleaseAllDevices();
    Slots().ResetAllRosterStats(false);
}

}  // namespace

// Each flow asks this before it touches flags, score or save, so a dropped flow changes nothing
// and its completion does not run. It is a test and reserves nothing: a flow that waits for an
// effect or for the panels has to ask again when the wait ends.
bool GameRoot::IsLoadBusy(const char* flow) {
    if (!Levels().isLoading) {
        return false;
    }
    engine::Debug::LogWarning(std::string("GameRoot::") + flow + ": a level is loading; dropped");
    return true;
}

std::string GameRoot::GetSavedLevelName() const {
    SaveManager& save = Save();
    std::string level = save.GetCurrentLevel();
    if (level.empty()) {
        // The fallback is a group name, not a level name. `LoadLevel` is given either kind;
        // `StartFirstLevel` passes it a group name too.
        level = Levels().GetGroupOfLevel(save.GetLastPlayedLevelName());
    }
    return level;
}

std::string GameRoot::GetOnlineLevelName() const {
    // The default is read first because it serves both the session without a choice and the text
    // that is refused below.
    std::string level = Database().levelNameC;
    engine::CheckNotNull(netSession.get(), "GameRoot.netSession");
    const std::string& chosen = netSession->chosenLevel;
    if (chosen.empty()) {
        return level;
    }
    // The index comes from a peer: anything but an index into the level list keeps the default.
    const std::vector<LevelRecord>& list = Levels().levels;
    int32_t index = 0;
    // With 5 records, "0" to "4" select a record, while "5", "-1" and "abc" go on to the warning
    // and the default. The parse comes first in the condition, so `index` is compared only once it
    // holds a parsed value.
    if (engine::NumberText::TryParseInt32(chosen, index) && index >= 0 &&
        static_cast<size_t>(index) < list.size()) {
        return list[static_cast<size_t>(index)].levelName;
    }
    engine::Debug::LogWarning("GameRoot::GetOnlineLevelName: the session's level \"" + chosen +
                              "\" is no level index (0 to " +
                              engine::NumberText::Format(static_cast<int32_t>(list.size())) +
                              " excluded); loading \"" + level + "\"");
    return level;
}

void GameRoot::LoadHomeLevel() {
    if (IsLoadBusy("LoadHomeLevel")) {
        return;
    }
    // This flow spawns no players and leaves `worldReady` as it is; its one callback opens the
    // panel once the level is there.
    Levels().LoadLevel(Levels().homeLevel, kFadeStyle, TickAction(), engine::MakeDelegate<void()>([] {
                           ShowPanel(Panels().saveSlotPanel, "PanelManager.saveSlotPanel");
                       }),
                       false);
}

void GameRoot::StartFirstLevel(TickAction completion) {
    if (IsLoadBusy("StartFirstLevel")) {
        return;
    }
    engine::CheckNotNull(UiEffectSpawner::Instance, "UiEffectSpawner.Instance");
    const engine::Ref<GameRoot> self(this);
    // The callback runs later, when the effect ends. By then the root may be gone or another flow
    // may have begun a load, so both are tested before anything else is done.
    UiEffectSpawner::Instance->ShowDefault(engine::MakeDelegate<void()>([self, completion] {
        if (!self || IsLoadBusy("StartFirstLevel")) {
            return;
        }
        // The groups are read in the callback, so an empty list raises there and not in the call
        // that started the flow.
        const std::vector<LevelGroup>& groups = Levels().groups;
        if (groups.empty()) {
            throw engine::IndexOutOfRangeError(
                "GameRoot::StartFirstLevel: the level manager has no level groups");
        }
        Levels().LoadLevel(groups.front().groupName, kFadeStyle, TickAction(),
                           engine::MakeDelegate<void()>([self, completion] {
                               // The save is written before the players spawn and before the
                               // completion runs, so it holds nothing those two change.
                               Save().Save();
                               self->SpawnAllPlayers();
                               self->worldReady = true;
                               Complete(completion);
                           }),
                           false);
    }));
}

void GameRoot::LoadLevelFromSave(TickAction completion) {
    if (IsLoadBusy("LoadLevelFromSave")) {
        return;
    }
    const engine::Ref<GameRoot> self(this);
    // The save's current level is used as it stands, without the group fallback of
    // `GetSavedLevelName`.
    Levels().LoadLevel(Save().GetCurrentLevel(), kFadeStyle, TickAction(),
                       engine::MakeDelegate<void()>([self, completion] {
                           // No before-load callback clears the registry here, so it must already
                           // be empty: `SpawnAllPlayers` raises while players are registered, and
                           // then neither `worldReady` nor the completion is reached.
                           self->SpawnAllPlayers();
                           self->worldReady = true;
                           Complete(completion);
                       }),
                       false);
}

void GameRoot::LoadDatabaseLevelA(TickAction completion) {
    if (IsLoadBusy("LoadDatabaseLevelA")) {
        return;
    }
    // The flag stays on after the load, because `OnPlayerDown` reads it during play to choose the
    // stage message over the game-over flow. `SaveProgressAndLoadHome` turns it off.
    modeFlagA = true;
    const engine::Ref<GameRoot> self(this);
    Levels().LoadLevel(Database().levelNameA, kFadeStyle, TickAction(),
                       engine::MakeDelegate<void()>([self, completion] {
                           self->SpawnAllPlayers();
                           self->worldReady = true;
                           // The stage is fetched inside the callback, so the spawner comes from
                           // the level just loaded. It is stored before the completion runs, which
                           // can therefore use it.
                           self->waveSpawner = Stage().GetComponentInChildren<WaveSpawner>(true);
                           Complete(completion);
                       }),
                       false);
}

void GameRoot::LoadDatabaseLevelB(TickAction completion) {
    if (IsLoadBusy("LoadDatabaseLevelB")) {
        return;
    }
    modeFlagC = true;
    // Devices and rosters are reset at the request, not behind the fade as in `ReloadSavedLevel`.
    // The spawn after the load then takes slot 0, unless a slot has been assigned by that time.
    Slots().ReleaseAllDevices();
    Slots().ResetAllRosterStats(false);
    const engine::Ref<GameRoot> self(this);
    Levels().LoadLevel(Database().levelNameB, kFadeStyle, TickAction(),
                       engine::MakeDelegate<void()>([self, completion] {
                           self->SpawnAllPlayers();
                           self->worldReady = true;
                           Complete(completion);
                       }),
                       false);
}

void GameRoot::LoadOnlineLevel(TickAction completion) {
    if (IsLoadBusy("LoadOnlineLevel")) {
        return;
    }
    // The name is settled before the flag is set, so a failed check in `GetOnlineLevelName` leaves
    // the mode unchanged.
    const std::string level = GetOnlineLevelName();
    // The flag must be on before the after-load callback spawns the players: `AttachPlayer` reads
    // it, and without it each spawned character would become a camera target, not just the local
    // one.
    modeFlagB = true;
    const engine::Ref<GameRoot> self(this);
    Levels().LoadLevel(level, kFadeStyle, TickAction(), engine::MakeDelegate<void()>([self, completion] {
                           self->SpawnAllPlayers();
                           self->worldReady = true;
                           self->waveSpawner = Stage().GetComponentInChildren<WaveSpawner>(true);
                           Complete(completion);
                       }),
                       false);
}

void GameRoot::ReloadSavedLevel(TickAction completion) {
    if (IsLoadBusy("ReloadSavedLevel")) {
        return;
    }
    ResetMeterScore();
    const engine::Ref<GameRoot> self(this);
    // The level name is read now, while the world is cleared later in the before-load callback, so
    // the old players stay until that point.
    Levels().LoadLevel(Save().GetCurrentLevel(), kDefeatFadeStyle,
                       engine::MakeDelegate<void()>([self] { ClearWorldForFreshStart(*self); }),
                       engine::MakeDelegate<void()>([self, completion] {
                           // Here the world counts as ready while the characters spawn and attach,
                           // as in `SaveProgressAndLoad`; `LoadSavedLevel` and the mode flows
                           // spawn first.
                           self->worldReady = true;
                           self->SpawnAllPlayers();
                           Complete(completion);
                       }),
                       false);
}

void GameRoot::SaveProgressAndLoadHome(TickAction first, TickAction second) {
    if (IsLoadBusy("SaveProgressAndLoadHome")) {
        return;
    }
    // `OnPlayerDown` and `AttachPlayer` branch on mode flags, so one left on would carry its rules
    // into the next game.
    modeFlagA = false;
    modeFlagC = false;
    modeFlagB = false;
    // The name is copied before the load, since `currentStage` will be another stage by the time
    // the callbacks run.
    const std::string stageLevel = Stage().levelName;
    Save().SetSavedString(stageLevel, "");
    Save().RemoveSavedPlacement(stageLevel);
    ResetMeterScore();
    const engine::Ref<GameRoot> self(this);
    Levels().LoadLevel(Levels().homeLevel, kFadeStyle, engine::MakeDelegate<void()>([self, first] {
                           // The world is cleared before `first` runs, so `first` finds an empty
                           // registry and freed slots.
                           ClearWorldForFreshStart(*self);
                           Complete(first);
                       }),
                       engine::MakeDelegate<void()>([self, second] {
                           PanelManager& panels = Panels();
                           // Closing comes before opening; the other way round the main menu would
                           // be closed with the rest.
                           panels.CloseAll();
                           engine::CheckNotNull(panels.MainMenu, "PanelManager.MainMenu");
                           panels.OpenPanel(panels.MainMenu, false);
                           self->worldReady = false;
                           Complete(second);
                       }),
                       false);
}

void GameRoot::LoadGameOverLevel() {
    if (IsLoadBusy("LoadGameOverLevel")) {
        return;
    }
    // The report follows the busy test, so a dropped request is not counted as a failed stage.
    TallyvoxBridge::OnPassFail(0);
    const engine::Ref<GameRoot> self(this);
    // Devices and rosters are kept through this load. `ReloadSavedLevel`, which shares this fade
    // style, resets them when the player tries again.
    Levels().LoadLevel(Levels().failLevel, kDefeatFadeStyle, engine::MakeDelegate<void()>([self] {
                           self->ClearPlayers();
                           DespawnAll();
                       }),
                       engine::MakeDelegate<void()>([self] {
                           ShowPanel(Panels().gameOverPanel, "PanelManager.gameOverPanel");
                           self->worldReady = false;
                       }),
                       false);
}

void GameRoot::BlockThenLoadLevel(TickAction completion) {
    if (IsLoadBusy("BlockThenLoadLevel")) {
        return;
    }
    // The last level played decides the path, while the level to load next comes from
    // `GetSavedLevelName` on the ordinary path.
    const std::string saved = Save().GetLastPlayedLevelName();
    ResetMeterScore();
    const engine::Ref<GameRoot> self(this);
    // The two branches below only fill in these values; the single `LoadLevel` call at the end
    // uses them once the panels are hidden.
    std::string target;
    bool afterGroup = false;
    TickAction beforeLoad;
    TickAction afterLoad;
    if (Levels().IsLastLevelOfGroup(saved)) {
        target = Levels().afterGroupLevel;
        afterGroup = true;
        // The devices are not released here, unlike in `ClearWorldForFreshStart`, so the slots
        // stay assigned across the change of group.
        beforeLoad = engine::MakeDelegate<void()>([self] {
            self->ClearPlayers();
            Slots().ResetAllRosterStats(true);
            DespawnAll();
        });
        afterLoad = engine::MakeDelegate<void()>([self] {
            // The after-group level has no players. `worldReady` stays off until a later flow
            // spawns them and turns it on again.
            self->worldReady = false;
            // The notice needs currency and a new unlock in at least one of the two lists; without
            // currency the lists are not even asked.
            if (Save().HasCurrency() && (UnlockNoticePanel::HasNewFirstListUnlocks() ||
                                         UnlockNoticePanel::HasNewSecondListUnlocks())) {
                PanelManager& panels = Panels();
                engine::CheckNotNull(panels.UnlockDetail, "PanelManager.UnlockDetail");
                engine::CheckNotNull(panels.UnlockNotice, "PanelManager.UnlockNotice");
                // The detail panel gets its setting before the notice opens, so it is in place
                // however soon the player moves on. This branch starts no load itself.
                panels.UnlockDetail->set_LoadLevelOnClose(true);
                panels.OpenPanel(panels.UnlockNotice, false);
            } else {
                // `LoadSavedLevel` makes its own busy test, so this relies on the level manager
                // having ended the current load before it runs the after-load callback.
                self->LoadSavedLevel();
            }
        });
    } else {
        // The target is fixed at the request; a change to the save while the panels are hiding
        // does not alter it.
        target = GetSavedLevelName();
        beforeLoad = engine::MakeDelegate<void()>([self] {
            self->ClearPlayers();
            DespawnAll();
        });
        afterLoad = engine::MakeDelegate<void()>([self, completion] {
            self->SpawnAllPlayers();
            ShowPanel(Panels().hudPanel, "PanelManager.hudPanel");
            Complete(completion);
        });
    }
    // The captures are copies, because the locals are gone when the panels have finished hiding.
    Panels().HideAllThen(engine::MakeDelegate<void()>([target, afterGroup, beforeLoad, afterLoad] {
        // Another flow may have started a load while the panels were hiding, so the test is
        // repeated.
        if (IsLoadBusy("BlockThenLoadLevel")) {
            return;
        }
        // The last argument is true just for the after-group level; the other flows pass false.
        Levels().LoadLevel(target, kFadeStyle, beforeLoad, afterLoad, afterGroup);
    }));
}

void GameRoot::LoadSavedLevel() {
    if (IsLoadBusy("LoadSavedLevel")) {
        return;
    }
    const engine::Ref<GameRoot> self(this);
    // No before-load callback is given, so the players must have been cleared earlier.
    // `BlockThenLoadLevel` does that before its after-group level loads.
    Levels().LoadLevel(GetSavedLevelName(), kFadeStyle, TickAction(), engine::MakeDelegate<void()>([self] {
                           self->SpawnAllPlayers();
                           self->worldReady = true;
                           ShowPanel(Panels().hudPanel, "PanelManager.hudPanel");
                       }),
                       false);
}

void GameRoot::SaveProgressAndLoad(const std::string& levelName, TickAction completion) {
    if (IsLoadBusy("SaveProgressAndLoad")) {
        return;
    }
    // Two levels can be involved: the variant dropped is that of the level to load, the placement
    // that of the stage being left. The latter has to be read before the load replaces the stage.
    Save().SetSavedString(levelName, "");
    Save().RemoveSavedPlacement(Stage().levelName);
    const engine::Ref<GameRoot> self(this);
    // Only spawned objects are cleared here; a player still registered would make
    // `SpawnAllPlayers` raise after the load.
    Levels().LoadLevel(levelName, kFadeStyle, engine::MakeDelegate<void()>([] { DespawnAll(); }),
                       engine::MakeDelegate<void()>([self, completion] {
                           self->worldReady = true;
                           // The loaded stage's own name is stored, not `levelName`, which can be
                           // a group name when it comes from `GetSavedLevelName`.
                           Save().SetCurrentLevel(Stage().levelName);
                           Save().Save();
                           // The caller clears the players before it asks for this load.
                           ENGINE_ASSERT(self->players.empty());
                           self->SpawnAllPlayers();
                           Complete(completion);
                       }),
                       false);
}

void GameRoot::LoadSavedLevelWithProgress(TickAction completion) {
    // Testing here as well makes the warning name this flow, and the saved level is not worked out
    // for a request that is dropped.
    if (IsLoadBusy("LoadSavedLevelWithProgress")) {
        return;
    }
    SaveProgressAndLoad(GetSavedLevelName(), std::move(completion));
}

}  // namespace game
