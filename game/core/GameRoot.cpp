// The game root's start-up, frame pump, pause and view range.
#include "game/core/GameRoot.h"

#include "engine/base/Arithmetic.h"
#include "engine/base/Clock.h"
#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/Scene.h"
#include "engine/runtime/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/system/Application.h"
#include "engine/system/Debug.h"
#include "engine/system/Screen.h"
#include "game/analytics/TallyvoxBridge.h"
#include "game/characters/Character.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/GameObjectPool.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/ResolutionWatcher.h"
#include "game/core/SlowMotionController.h"
#include "game/data/AnalyticsAppSettings.h"
#include "game/input/GameInput.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelScriptRunner.h"
#include "game/levels/WaveSpawner.h"
#include "game/online/GameCenterService.h"
#include "game/online/NetSessionManager.h"
#include "game/online/SocialService.h"

namespace game {

// Brings up the game's shared services and drives them while it runs. Awake builds the pool, seeds
// the random generator, chooses the social service, creates the net session manager and hooks up
// resolution changes. Update then pumps input, queued main-thread work and the social service in
// that order. Pause and Resume act on input and slow motion offline, but only set the flag in a
// net session.
engine::Ref<GameRoot> GameRoot::Instance;
bool GameRoot::ownerFallbackOff = false;

// 1000 x -9.8 is computed in double and truncated, giving -9800.
GameRoot::GameRoot() : fixedGravity(engine::TruncToInt32(static_cast<double>(FixedMath::Scale) * -9.8)) {}

GameRoot::~GameRoot() = default;

// Awake reads poolStorage and variant, so they need their values before it runs.
void GameRoot::Reflect(engine::Reflector<GameRoot>& v) {
    v.field("poolStorage", &GameRoot::poolStorage)
        .field("playerPrefabs", &GameRoot::playerPrefabs)
        .field("pauseSound", &GameRoot::pauseSound)
        .field("variant", &GameRoot::variant);
}

void GameRoot::Awake() {
    const float aspect =
        static_cast<float>(engine::Screen::get_width()) / static_cast<float>(engine::Screen::get_height());
    // The ratio must exceed 2: 2340 x 1080 (about 2.17) counts as wide on a phone, 2000 x 1000
    // does not.
    wideScreen = aspect > 2.0f && engine::Application::get_platform() == engine::RuntimePlatform::PhonePlayer;

    const AnalyticsAppSettings& analytics = AnalyticsAppSettings::get_Current();
    TallyvoxBridge::Init(analytics.get_appKey(), analytics.get_channel());

    engine::Debug::Log("GameRoot::Awake: starting up");
    Instance = this;
    // Resets the two statics, which would otherwise keep their values after this object is gone.
    engine::StaticsRegistry::Register("game.GameRoot", [] {
        Instance = nullptr;
        ownerFallbackOff = false;
    });

    // Despawned instances go under poolStorage; spawned ones without a parent go under this
    // object. The constructor also sets GameObjectPool::Instance.
    pool = std::make_unique<GameObjectPool>(poolStorage, get_gameObject());
    // The seed is only the seconds field of local time, so two starts at the same second of a
    // minute draw the same sequence until something reseeds.
    FixedMath::InitRandom(engine::Clock::LocalNow().get_Second());
    CommonUtils::MuteCategory(CommonUtils::kDefaultCategory);

    // Only 2 selects Game Center; other values get the base SocialService, so Update can call it
    // the same way in both cases.
    if (variant == 2) {
        engine::Debug::Log("GameRoot::Awake: social service: Game Center");
        social = SocialService::Create<GameCenterService>();
    } else {
        engine::Debug::Log("GameRoot::Awake: social service: none");
        social = SocialService::Create<SocialService>();
    }
    netSession = std::make_unique<NetSessionManager>();
    // Pause and Resume use this without a test, so the component has to sit on the same object.
    // The same goes for the ResolutionWatcher below.
    slowMotion = GetComponent<SlowMotionController>();
    engine::Application::set_targetFrameRate(60);
    players.clear();

    const engine::Ref<ResolutionWatcher> watcher = GetComponent<ResolutionWatcher>();
    watcher->set_OnChanged(&GameRoot::OnResolutionChanged);
}

void GameRoot::OnResolutionChanged() {
    for (int32_t i = 0; i < engine::SceneManager::get_sceneCount(); ++i) {
        for (const engine::Ref<engine::GameObject>& root :
             engine::SceneManager::GetSceneAt(i).GetRootGameObjects()) {
            // A handler run for an earlier root may have destroyed this one, so it is tested just
            // before use.
            if (root) {
                CommonUtils::BroadcastRecursive(root, kResolutionChangedMessage, CommonUtils::noArgs);
            }
        }
    }
}

void GameRoot::Update() {
    GameInput::LateUpdate(engine::Time::get_deltaTime());
    MainThreadDispatcher::Pump();
    // Checked after input and the dispatcher have run, so a lack of the service does not hold
    // those two back in this frame.
    engine::CheckNotNull(social, "GameRoot.social");
    social->Update();
}

void GameRoot::Pause() {
    // In a net session the flag changes alone; input and slow motion are left as they are.
    if (inNetSession) {
        paused = true;
        return;
    }
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    PlayerSlotManager::Instance->SetInputBlocked(true);
    slowMotion->Pause();
    // Set last, so if the slot manager check raises, the flag keeps its earlier value. Resume
    // follows the same order.
    paused = true;
}

void GameRoot::Resume() {
    if (inNetSession) {
        paused = false;
        return;
    }
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    PlayerSlotManager::Instance->SetInputBlocked(false);
    slowMotion->Resume();
    paused = false;
}

// Stores the bounds as given, neither sorted nor checked, and GetRange returns that same pair.
void GameRoot::SetRange(float minX, float maxX) noexcept {
    viewMinX = minX;
    viewMaxX = maxX;
}

void GameRoot::GetRange(float& minX, float& maxX) const noexcept {
    minX = viewMinX;
    maxX = viewMaxX;
}

}  // namespace game
