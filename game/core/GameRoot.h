// GameRoot: the root component of the game scene: start-up, the per-frame pump, pause, the world flags,
// the player registry and a few services (delayed calls, timed despawns, effects, owner lookup).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/runtime/Routine.h"
#include "game/core/TickHandlerOp.h"

namespace game {

class Character;
class GameObjectPool;
class LevelScriptRunner;
class NetSessionManager;
class SlowMotionController;
class SocialService;
class WaveSpawner;

/// Objects the pool spawns without a parent go under the root's object, so the world's characters and
/// effects are its descendants. Main thread only.
class GameRoot : public engine::MonoBehaviour {
    ENGINE_TYPE(GameRoot, engine::MonoBehaviour, "Core.GameRoot")

public:
    static engine::Ref<GameRoot> Instance;
    /// Set by `DisableOwnerFallback`.
    static bool ownerFallbackOff;
    /// The method every component of the loaded scenes gets (no arguments) when the screen changes.
    static constexpr const char* kResolutionChangedMessage = "OnResolutionChanged";
    /// The spawn group (and tag name) of player characters.
    static constexpr const char* kPlayerSpawnGroup = "Player";
    /// Sent to the stage and its active descendants when the last player is down in mode A (no
    /// arguments) and in mode B (the slot id).
    static constexpr const char* kAllPlayersDownMessage = "OnAllPlayersDown";
    static constexpr const char* kLastPlayerDownMessage = "OnLastPlayerDown";
    /// The trigger an effect's animator gets when `SpawnEffect` finds it.
    static constexpr const char* kEffectTrigger = "Play";
    /// What `SpawnAllPlayers` raises while players are registered.
    static constexpr const char* kPlayersRegisteredMessage =
        "GameRoot::SpawnAllPlayers: players are still registered; clear them first";

    GameRoot();
    ~GameRoot() override;

    engine::Ref<engine::GameObject> poolStorage;
    std::vector<engine::Ref<engine::GameObject>> playerPrefabs;
    std::map<int32_t, engine::Ref<Character>> players;
    int32_t maxPlayerCount = 0;
    std::unique_ptr<GameObjectPool> pool;
    bool worldReady = false;
    bool modeFlagA = false;
    bool modeFlagB = false;
    engine::Ref<WaveSpawner> waveSpawner;
    bool modeFlagC = false;
    engine::Ref<LevelScriptRunner> activeScript;
    bool inNetSession = false;
    bool isHost = false;
    int32_t localPlayerIndex = -1;
    float viewMinX = std::numeric_limits<float>::lowest();
    float viewMaxX = std::numeric_limits<float>::max();
    engine::Ref<SlowMotionController> slowMotion;
    bool paused = false;
    std::string pauseSound;
    /// 2 selects the Game Center social service.
    int32_t variant = 0;
    std::unique_ptr<SocialService> social;
    std::unique_ptr<NetSessionManager> netSession;
    /// Gravity in thousandths: (int)(1000 x -9.8) in double.
    int32_t fixedGravity;
    bool wideScreen = false;

    static void Reflect(engine::Reflector<GameRoot>& v);

    /// Start-up, in order: wide-screen flag, analytics, instance, pool, seed (the local time's seconds),
    /// muted default log category, social service, session object, slow motion, frame rate 60, player
    /// table, resolution callback (a missing `ResolutionWatcher` fails here, the rest done).
    void Awake() override;
    /// Ends the input frame, runs the background completions and the social service's frame.
    void Update() override;

    /// Outside an online session: one more input block, the animated world stopped; then `paused`.
    void Pause();
    /// Outside an online session: one input block less, the animated world running; then `paused` off.
    void Resume();
    void SetRange(float minX, float maxX) noexcept;
    void GetRange(float& minX, float& maxX) const noexcept;
    static void DisableOwnerFallback() noexcept { ownerFallbackOff = true; }
    /// The owner fallback goes off as the application quits, so nothing is released into a root being
    /// torn down.
    void OnApplicationQuit() override;

    // The player registry: slot id to character, walked in ascending slot id.
    /// Spawns and attaches the character of every assigned slot (slot 0 when none is assigned). Raises
    /// `InvalidOperationError` while players are registered, changing nothing.
    void SpawnAllPlayers();
    /// Spawns the slot's current roster character through the spawn registry, registers it under the
    /// slot id (replacing a character there), places it at the stage's spawn point for the slot and
    /// gives it the roster's stored health and energy.
    engine::Ref<engine::GameObject> SpawnPlayer(int32_t slotId);
    /// Keeps the character in view, makes it a camera target (in mode B only the local player's) and
    /// binds it to the HUD.
    void AttachPlayer(const engine::Ref<Character>& character);
    /// Unregisters the character, drops it from the camera targets and refreshes the HUD.
    void DetachPlayer(const engine::Ref<Character>& character);
    /// Releases every player character, empties the registry and the camera targets;
    /// `maxPlayerCount` = 0.
    void ClearPlayers();
    /// A player character was defeated: a roster switch, else detach; the last one down sends the stage
    /// its message (modes A and B) or pauses and runs the game-over flow once the panels are hidden.
    void OnPlayerDown(const engine::Ref<Character>& character);
    engine::Ref<Character> GetPlayer(int32_t slotId) const;
    /// The spawn name of the slot's character's tag; "" without a character.
    std::string GetPlayerTagName(int32_t slotId) const;
    int32_t get_PlayerCount() const noexcept { return static_cast<int32_t>(players.size()); }
    int32_t get_MaxPlayerCount() const noexcept { return maxPlayerCount; }
    engine::Ref<Character> GetFirstPlayer() const;
    void ForEachPlayer(const std::function<void(int32_t, const engine::Ref<Character>&)>& callback) const;
    /// The registered character nearest to `point` (3D); ties go to the lower slot id; null when none.
    engine::Ref<Character> GetNearestPlayer(const engine::Vector3& point) const;
    /// The slot id of the registered character on `object` or its nearest parent; -1 when none.
    int32_t GetPlayerId(const engine::Ref<engine::GameObject>& object) const;
    bool ContainsPlayerObject(const engine::Ref<engine::GameObject>& object) const;
    bool ContainsPlayer(const engine::Ref<Character>& character) const;
    /// Registers under the current count (or `slotId`) and raises `maxPlayerCount`.
    void AddPlayer(const engine::Ref<Character>& character);
    void AddPlayerAt(const engine::Ref<Character>& character, int32_t slotId);
    /// Moves the character (both fixed-point positions and the transform); re-centres the camera when the
    /// character is one of its targets.
    static void PlaceCharacter(const engine::Ref<Character>& character, const engine::Vector3& at);

    // Services.
    /// Runs `action` once after `seconds`: real seconds on this root with `realtime`, else scaled game
    /// seconds on the clock's object (stopping with it). Stop the returned routine with
    /// `TickScheduler::StopCoroutineOn` to skip the action. For presentation only: simulation objects leave
    /// through the spawn registry on the tick.
    engine::Routine DelayCall(TickAction action, bool realtime, float seconds);
    /// Despawns `object` through the pool after `seconds` of scaled game time, unless it was destroyed,
    /// or despawned and spawned again, meanwhile (that would end a newer use of it).
    engine::Routine DespawnAfter(const engine::Ref<engine::GameObject>& object, float seconds);
    /// A pooled one-shot effect (animators stepped by the clock) at `at`, under `parent` when given,
    /// triggered when its animator has the effect trigger, despawned after `lifetime` seconds.
    engine::Routine SpawnEffect(const engine::Ref<engine::GameObject>& prefab,
                                const engine::Ref<engine::Transform>& parent, const engine::Vector3& at,
                                float lifetime);
    /// The nearest `OwnerMarker` on the transform or its parents; else the nearest ancestor on the ground
    /// layer; else this root's transform, or null while the owner fallback is off.
    engine::Ref<engine::Transform> FindOwnerTransform(const engine::Ref<engine::Transform>& transform) const;
    /// True when no root object of the object's scene holds a `LevelPreviewCamera`.
    static bool IsOutsidePreviewScene(const engine::Ref<engine::GameObject>& object);

    // Level flows. Each loads through the level manager, clearing and spawning the players, setting the
    // world flags and saving in the load's callbacks; a completion runs after the load when given. A
    // flow started while a level loads is dropped with one warning.
    /// The home level, then the save-slot panel.
    void LoadHomeLevel();
    /// The default UI effect; when it ends, the first group's level, then save, spawn, ready.
    void StartFirstLevel(TickAction completion);
    /// The save's current level, then spawn, ready.
    void LoadLevelFromSave(TickAction completion);
    /// Mode A on; the database's mode A level, then spawn, ready, the stage's wave spawner.
    void LoadDatabaseLevelA(TickAction completion);
    /// Mode C on, every device released, every roster refilled; the database's mode C level, then spawn,
    /// ready.
    void LoadDatabaseLevelB(TickAction completion);
    /// Mode B on; the online session's level (the database's online level unless the session chose a
    /// valid level index), then spawn, ready, the stage's wave spawner.
    void LoadOnlineLevel(TickAction completion);
    /// The meter's score reset; the save's current level behind a clean world (players cleared, spawned
    /// objects despawned, devices released, rosters refilled), then ready, spawn.
    void ReloadSavedLevel(TickAction completion);
    /// The mode flags off, the stage's saved variant and placement dropped, the meter's score reset; the
    /// home level behind a clean world and `first`, then the main menu, not ready, `second`.
    void SaveProgressAndLoadHome(TickAction first, TickAction second);
    /// Reports the failed stage; the level after a defeat without players or spawned objects, then the
    /// game-over panel, not ready.
    void LoadGameOverLevel();
    /// Once every panel is hidden: after the last level of a group the after-group level (then the
    /// unlock notice when there is something to grant, else `LoadSavedLevel`), otherwise the saved level
    /// (then spawn, the HUD, `completion`).
    void BlockThenLoadLevel(TickAction completion);
    /// The saved level, then spawn, ready, the HUD.
    void LoadSavedLevel();
    /// `levelName`'s saved variant and the stage's saved placement dropped; `levelName` without spawned
    /// objects, then ready, the stage's level saved as the current level, spawn, `completion`. The
    /// players must have been cleared.
    void SaveProgressAndLoad(const std::string& levelName, TickAction completion);
    /// `SaveProgressAndLoad` of the saved level.
    void LoadSavedLevelWithProgress(TickAction completion);
    /// The level the save continues with: its current level (the next one once a level is completed),
    /// else the group of its last played level.
    std::string GetSavedLevelName() const;
    /// The online game's level: record n of the level manager's list when the session chose a valid
    /// index n, else the game database's online level (a text that is not such an index is logged).
    std::string GetOnlineLevelName() const;

private:
    /// True (with one warning naming `flow`) while a level loads: the flow is dropped.
    static bool IsLoadBusy(const char* flow);
    static void OnResolutionChanged();
    static engine::Routine DelayRoutine(TickAction action, bool realtime, float seconds);
};

}  // namespace game
