// GameRoot: the root component of the game scene: start-up, the per-frame pump, pause and the world flags.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/MonoBehaviour.h"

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

private:
    static void OnResolutionChanged();
};

}  // namespace game
