// The game root's player registry, the defeat of a player, and its delayed calls, timed despawns,
// one-shot effects and owner lookup.
#include <limits>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/Variant.h"
#include "engine/render/Camera.h"
#include "engine/runtime/YieldInstruction.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameObjectPool.h"
#include "game/core/GameRoot.h"
#include "game/core/OwnerMarker.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/core/TickScheduler.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelPreviewCamera.h"
#include "game/objects/CameraController.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

namespace {

/// The rig above the main camera (null without a main camera or rig).
engine::Ref<CameraController> MainCameraRig() {
    // The camera is looked up on each call, so a main camera that changed with the level is picked
    // up.
    const engine::Ref<engine::Camera> camera = engine::Camera::get_main();
    if (!camera) {
        return nullptr;
    }
    return camera->GetComponentInParent<CameraController>(true);
}

// For callers that cannot go on without a rig: a missing camera and a camera without a rig fail
// the same check.
engine::Ref<CameraController> RequiredCameraRig() {
    const engine::Ref<CameraController> rig = MainCameraRig();
    engine::CheckNotNull(rig, "CameraController of Camera.main");
    return rig;
}

engine::Ref<HudPanel> Hud() {
    engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
    engine::CheckNotNull(PanelManager::Instance->hudPanel, "PanelManager.hudPanel");
    return PanelManager::Instance->hudPanel;
}

PlayerSlotManager& Slots() {
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    return *PlayerSlotManager::Instance;
}

}  // namespace

void GameRoot::OnApplicationQuit() {
    // The flag is static, so it holds for whichever root answers `FindOwnerTransform` from here
    // on.
    DisableOwnerFallback();
}

void GameRoot::SpawnAllPlayers() {
    // The test comes before the input blocks are cleared, so raising leaves everything as it was.
    if (!players.empty()) {
        throw engine::InvalidOperationError(kPlayersRegisteredMessage);
    }
    PlayerSlotManager& slots = Slots();
    // `Pause` and `Resume` count blocks up and down; dropping them all lets the new characters
    // start with input open.
    slots.ClearInputBlocks();
    for (int32_t i = 0; i < PlayerSlotManager::SlotCount; ++i) {
        if (slots.IsSlotAssigned(i)) {
            // Spawning registers the character and attaching looks its id up, so the order
            // matters. With slots 0 and 2 assigned, the registry ends with ids 0 and 2 and
            // `maxPlayerCount` is 2.
            AttachPlayer(Character::FromGameObject(SpawnPlayer(i)));
        }
    }
    if (players.empty()) {
        AttachPlayer(Character::FromGameObject(SpawnPlayer(0)));
    }
}

engine::Ref<engine::GameObject> GameRoot::SpawnPlayer(int32_t slotId) {
    PlayerSlot* slot = Slots().GetSlot(slotId);
    engine::CheckNotNull(slot, "PlayerSlotManager.GetSlot");
    engine::CheckNotNull(slot->roster.get(), "PlayerSlot.roster");
    const PlayerRoster& roster = *slot->roster;
    // The entry is noted together with the prefab, so the stats read further down belong to the
    // character spawned here.
    const int32_t entry = roster.get_CurrentIndex();
    const engine::Ref<engine::GameObject> prefab = roster.GetCurrentPrefab();
    if (!prefab) {
        throw engine::InvalidOperationError(
            "GameRoot::SpawnPlayer: player " + engine::NumberText::Format(slotId) +
            "'s roster has no character in play (is GameRoot.playerPrefabs empty?)");
    }

    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    // The character appears at the origin and is moved to its spawn point after it is registered.
    const engine::Ref<engine::GameObject> spawned =
        SpawnRegistry::Instance->Spawn(prefab, kPlayerSpawnGroup, 0.0f, 0.0f, 0.0f);
    const engine::Ref<Character> character = spawned->GetComponentInChildren<Character>(true);
    engine::CheckNotNull(character, "Character of the player prefab");

    // A replacement keeps the slot id and the player count, so `maxPlayerCount` needs no update.
    // The former character is dropped from the registry but not released here.
    if (players.count(slotId) != 0) {
        players[slotId] = character;
    } else {
        AddPlayerAt(character, slotId);
    }

    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    const engine::Ref<StageController> stage = LevelManager::Instance->currentStage;
    engine::CheckNotNull(stage, "LevelManager.currentStage");
    // On a first spawn the character is not yet a camera target, so this moves it without moving
    // the camera; `AttachPlayer` does that later. A rig is required all the same.
    PlaceCharacter(character, stage->GetPlayerSpawnPosition(slotId));

    float health = 0.0f;
    float energy = 0.0f;
    // Without stored stats the character keeps the values it spawned with, and no `Vitals` is
    // required.
    if (roster.GetStoredStats(entry, health, energy)) {
        const engine::Ref<Vitals> vitals = character->get_gameObject()->GetComponentInChildren<Vitals>();
        engine::CheckNotNull(vitals, "Vitals of the player character");
        vitals->SetEnergy(energy);
        vitals->SetHealth(health);
    }
    if (inNetSession) {
        character->SpawnPlayerMarker();
    }
    return spawned;
}

void GameRoot::AttachPlayer(const engine::Ref<Character>& character) {
    engine::CheckNotNull(character, "character");
    character->SetControllable(true, true);
    // In mode B with `localPlayerIndex` 1, the character in slot 1 becomes a target and the one in
    // slot 0 does not. The id comes from the registry, so the character must be registered before
    // it is attached.
    if (!modeFlagB || GetPlayerId(character->get_gameObject()) == localPlayerIndex) {
        const engine::Ref<CameraController> rig = RequiredCameraRig();
        // The target is added before the snap, so the focus already takes the new character into
        // account.
        rig->AddTarget(character->get_transform());
        rig->SnapToFocus();
    }
    // Objects spawned without a parent lie under this root, while a stage keeps its own; that is
    // why two passes refresh the vitals.
    for (const engine::Ref<Vitals>& vitals :
         CommonUtils::GetComponentsInChildrenList<Vitals>(get_gameObject(), false)) {
        vitals->RefreshHud();
    }
    Hud()->AddPlayerWidgets(character);
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    // The stage is optional here, so attaching also works when no level is loaded.
    if (const engine::Ref<StageController> stage = LevelManager::Instance->currentStage) {
        for (const engine::Ref<Vitals>& vitals :
             CommonUtils::GetComponentsInChildrenList<Vitals>(stage->get_gameObject(), false)) {
            vitals->RefreshHud();
        }
    }
}

void GameRoot::DetachPlayer(const engine::Ref<Character>& character) {
    engine::CheckNotNull(character, "character");
    const int32_t id = GetPlayerId(character->get_gameObject());
    // A character that is not registered erases nothing, but its camera target and the HUD widgets
    // are still dealt with. `maxPlayerCount` keeps its value, and the character itself is not
    // released.
    if (id != -1) {
        players.erase(id);
    }
    RequiredCameraRig()->RemoveTarget(character->get_transform());
    Hud()->RemovePlayerWidgets();
}

void GameRoot::ClearPlayers() {
    // The characters are copied out first: if a release changed the registry, walking the map
    // directly would leave its iterator invalid.
    std::vector<engine::Ref<Character>> released;
    for (const auto& [id, character] : players) {
        released.push_back(character);
    }
    for (const engine::Ref<Character>& character : released) {
        if (character) {
            character->Release();
        }
    }
    // The registry is emptied after the releases, so a character can still be found in it while it
    // is being released.
    players.clear();
    RequiredCameraRig()->ClearTargets();
    maxPlayerCount = 0;
}

void GameRoot::OnPlayerDown(const engine::Ref<Character>& character) {
    engine::CheckNotNull(character, "character");
    // The id is taken before the detach, after which the lookup would give -1; the mode B message
    // needs it.
    const int32_t id = GetPlayerId(character->get_gameObject());
    if (id != -1) {
        PlayerSlot* slot = Slots().GetSlot(id);
        // While the roster has another character to offer, the slot stays in play: nothing is
        // detached and no defeat is reported.
        if (slot != nullptr && slot->roster && slot->roster->SwitchToNextAvailable()) {
            return;
        }
    }
    DetachPlayer(character);
    if (!players.empty()) {
        return;
    }
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    const engine::Ref<StageController> stage = LevelManager::Instance->currentStage;
    // Mode A is tested first, so with both flags on only its message goes out. Without a stage the
    // message is skipped, and the game-over flow does not run either.
    if (modeFlagA) {
        if (stage) {
            CommonUtils::BroadcastRecursiveFrom(stage, kAllPlayersDownMessage, CommonUtils::noArgs);
        }
    } else if (modeFlagB) {
        if (stage) {
            const engine::Variant slotArgument[] = {engine::Variant(id)};
            CommonUtils::BroadcastRecursiveFrom(stage, kLastPlayerDownMessage, slotArgument);
        }
    } else {
        // The world stands still while the panels hide. The callback undoes exactly this pause
        // before it asks for the level.
        Pause();
        engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
        PanelManager::Instance->HideAllThen(engine::MakeDelegate<void()>([this] {
            // Resuming comes first, so the input block and the stopped world are lifted even if
            // the load request is then dropped as busy.
            Resume();
            LoadGameOverLevel();
        }));
    }
}

engine::Ref<Character> GameRoot::GetPlayer(int32_t slotId) const {
    const auto found = players.find(slotId);
    return found == players.end() ? engine::Ref<Character>() : found->second;
}

std::string GameRoot::GetPlayerTagName(int32_t slotId) const {
    const engine::Ref<Character> character = GetPlayer(slotId);
    if (!character) {
        return "";
    }
    // The tag is looked for on the character's own object, so it has to sit beside the `Character`
    // component.
    const engine::Ref<SpawnTag> tag = character->GetComponent<SpawnTag>();
    engine::CheckNotNull(tag, "SpawnTag of the player character");
    return tag->spawnName;
}

engine::Ref<Character> GameRoot::GetFirstPlayer() const {
    // The map is ordered by slot id, so the first entry is the lowest registered slot, not the
    // player who joined first.
    return players.empty() ? engine::Ref<Character>() : players.begin()->second;
}

void GameRoot::ForEachPlayer(
    const std::function<void(int32_t, const engine::Ref<Character>&)>& callback) const {
    // The callback must not add or remove players: erasing the entry being visited would
    // invalidate the loop's iterator.
    for (const auto& [id, character] : players) {
        callback(id, character);
    }
}

engine::Ref<Character> GameRoot::GetNearestPlayer(const engine::Vector3& point) const {
    float best = std::numeric_limits<float>::max();
    engine::Ref<Character> nearest;
    for (const auto& [id, character] : players) {
        const float distance = (character->get_transform()->get_position() - point).get_magnitude();
        // The strict comparison keeps the earlier entry on a tie. With slots 0, 1 and 2 at
        // distances 5, 3 and 3, slot 1 is returned.
        if (best > distance) {
            best = distance;
            nearest = character;
        }
    }
    return nearest;
}

int32_t GameRoot::GetPlayerId(const engine::Ref<engine::GameObject>& object) const {
    // The object is resolved to its character once and then compared by identity, so a child such
    // as a limb or weapon gives its owner's id.
    const engine::Ref<Character> character = Character::FromGameObject(object);
    if (!character) {
        return -1;
    }
    for (const auto& [id, registered] : players) {
        if (registered == character) {
            return id;
        }
    }
    return -1;
}

bool GameRoot::ContainsPlayerObject(const engine::Ref<engine::GameObject>& object) const {
    // An empty registry answers at once and spares the component search.
    if (players.empty()) {
        return false;
    }
    return ContainsPlayer(Character::FromGameObject(object));
}

bool GameRoot::ContainsPlayer(const engine::Ref<Character>& character) const {
    if (players.empty() || !character) {
        return false;
    }
    for (const auto& [id, registered] : players) {
        if (registered == character) {
            return true;
        }
    }
    return false;
}

void GameRoot::AddPlayer(const engine::Ref<Character>& character) {
    // The count is a free id as long as the ids run from 0 without gaps: with 0 and 1 registered,
    // the new character gets 2.
    AddPlayerAt(character, get_PlayerCount());
}

void GameRoot::AddPlayerAt(const engine::Ref<Character>& character, int32_t slotId) {
    players[slotId] = character;
    // This is a high-water mark: after three players join and one is detached it is still 3, until
    // `ClearPlayers` resets it.
    if (get_PlayerCount() > maxPlayerCount) {
        maxPlayerCount = get_PlayerCount();
    }
}

void GameRoot::PlaceCharacter(const engine::Ref<Character>& character, const engine::Vector3& at) {
    engine::CheckNotNull(character, "character");
    character->SetPosition(at.x, at.y, at.z);
    const engine::Ref<CameraController> rig = RequiredCameraRig();
    // A character the camera does not follow, such as a remote player in mode B, can be moved
    // without a jump of the view.
    if (rig->HasTarget(character->get_transform())) {
        rig->SnapToFocus();
    }
}

// The parameters are taken by value because the routine outlives the call; a reference could
// dangle by the time the wait ends. The action is called without a test, so it must not be empty.
engine::Routine GameRoot::DelayRoutine(TickAction action, bool realtime, float seconds) {
    if (realtime) {
        co_yield engine::WaitForSecondsRealtime(seconds);
    } else {
        co_yield engine::WaitForSeconds(seconds);
    }
    action();
}

engine::Routine GameRoot::DelayCall(TickAction action, bool realtime, float seconds) {
    engine::Routine routine = DelayRoutine(std::move(action), realtime, seconds);
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    // An empty owner stands for the clock's own object, which ties the game-time wait to the
    // clock; the real-time wait belongs to this root.
    TickScheduler::Instance->StartCoroutineOn(
        routine, realtime ? engine::Ref<engine::MonoBehaviour>(this) : engine::Ref<engine::MonoBehaviour>());
    return routine;
}

engine::Routine GameRoot::DespawnAfter(const engine::Ref<engine::GameObject>& object, float seconds) {
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    // The spawn serial identifies this use of the object. If it is 7 now and the pool has handed
    // the object out again under another serial when the time is up, the callback leaves it alone.
    const uint64_t life = GameObjectPool::Instance->GetSpawnSerial(object);
    return DelayCall(engine::MakeDelegate<void()>([object, life] {
                         // Gone, or despawned and handed out again for another use: not ours to end.
                         if (!object || GameObjectPool::Instance == nullptr ||
                             GameObjectPool::Instance->GetSpawnSerial(object) != life) {
                             return;
                         }
                         GameObjectPool::Instance->Despawn(object);
                     }),
                     false, seconds);
}

engine::Routine GameRoot::SpawnEffect(const engine::Ref<engine::GameObject>& prefab,
                                      const engine::Ref<engine::Transform>& parent, const engine::Vector3& at,
                                      float lifetime) {
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    const engine::Ref<engine::GameObject> effect = GameObjectPool::Instance->Spawn(prefab, nullptr, true);
    if (parent) {
        // The parent is set before the position, so `at` is a world position whatever the parent's
        // own transform is.
        effect->get_transform()->SetParent(parent, true);
    }
    effect->get_transform()->set_position(at);
    if (const engine::Ref<engine::Animator> animator = effect->GetComponent<engine::Animator>();
        animator && CommonUtils::HasParameter(animator, kEffectTrigger)) {
        animator->SetTrigger(kEffectTrigger);
    }
    engine::CheckNotNull(Instance, "GameRoot.Instance");
    return Instance->DespawnAfter(effect, lifetime);
}

engine::Ref<engine::Transform> GameRoot::FindOwnerTransform(
    const engine::Ref<engine::Transform>& transform) const {
    engine::CheckNotNull(transform, "transform");
    // A marker takes precedence over the ground layer, even when a ground ancestor is nearer.
    if (const engine::Ref<OwnerMarker> marker = transform->GetComponentInParent<OwnerMarker>(true)) {
        return marker->get_transform();
    }
    const int32_t groundLayer = engine::LayerMask::NameToLayer(CommonUtils::kGroundLayerName);
    // The walk starts at the parent, so a transform that is itself on the ground layer does not
    // count as its own owner.
    for (engine::Ref<engine::Transform> up = transform->get_parent(); up; up = up->get_parent()) {
        if (up->get_gameObject()->get_layer() == groundLayer) {
            return up;
        }
    }
    if (ownerFallbackOff) {
        return nullptr;
    }
    return get_transform();
}

bool GameRoot::IsOutsidePreviewScene(const engine::Ref<engine::GameObject>& object) {
    engine::CheckNotNull(object, "object");
    for (const engine::Ref<engine::GameObject>& root : object->get_scene().GetRootGameObjects()) {
        // A single preview camera anywhere below a root object settles the answer, so the search
        // stops there.
        if (root && root->GetComponentInChildren<LevelPreviewCamera>(true)) {
            return false;
        }
    }
    return true;
}

}  // namespace game
