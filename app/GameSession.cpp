// Booting the engine for a run: modules, project, folders, player, first scene; counting logged errors.
#include "app/GameSession.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/EngineModules.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/object/Lifecycle.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ProjectFile.h"
#include "engine/system/Application.h"
#include "engine/system/PersistentDataFolder.h"
#include "engine/system/Screen.h"
#include "game/analytics/TallyvoxSettings.h"
#include "game/data/AnalyticsAppSettings.h"
#include "game/data/CipherSettings.h"
#include "platform/device/DeviceInfo.h"
#include "platform/inputkit/InputManager.h"
#include "platform/soundkit/RuntimeManager.h"

namespace game {

// Boots the engine for one run, steps it frame by frame and turns the outcome into an exit code.
// `Start` must succeed before `RunFrame` or `get_player` is used, since it creates the player. Two
// things decide the exit code: `failure_`, set by a failed start or a rejected first scene, and
// the error count this log sink gathers. Much of the engine state touched here is static, so the
// destructor resets it for a later session.
class GameSession::ErrorCounter : public engine::LogSink {
public:
    void Write(const engine::LogEntry& entry, const std::string&) override {
        if (entry.type == engine::LogType::Error || entry.type == engine::LogType::Assert ||
            entry.type == engine::LogType::Exception) {
            // Atomic, so entries logged from several threads at once are all counted.
            count.fetch_add(1);
        }
    }
    std::atomic<int64_t> count{0};
};

GameSession::GameSession(AppOptions options)
    : options_(std::move(options)), counter_(std::make_shared<ErrorCounter>()) {
    // Registered in the constructor, so errors logged during `Start` count towards the exit code
    // too.
    engine::Log::AddSink(counter_);
}

GameSession::~GameSession() {
    // The scene operation and the player go before the static systems are reset. The log sink is
    // removed last and stays registered throughout the teardown.
    firstLoad_.reset();
    player_.reset();
    soundkit::RuntimeManager::Reset();
    engine::AudioSystem::Reset();
    engine::SceneManager::Reset();
    engine::AssetDatabase::Reset();
    engine::Lifecycle::Reset();
    engine::Input::Reset();
    inputkit::InputManager::Reset();
    engine::Log::RemoveSink(counter_);
}

bool GameSession::Start() {
    RegisterModuleTypes();
    const std::string& root = options_.contentDir;
    engine::ProjectFile project;
    try {
        project = engine::ProjectFile::Read(root);
        project.Apply(root);
        engine::Application::set_streamingAssetsPath(root + "/streaming");
        AnalyticsAppSettings::set_Current(AnalyticsAppSettings::Load(AnalyticsAppSettings::PathIn(root)));
        CipherSettings::set_Current(CipherSettings::Load(CipherSettings::PathIn(root)));
        TallyvoxSettings::Configure(TallyvoxSettings::Load(TallyvoxSettings::PathIn(root)));
        // Must come before `DeviceInfo::Configure`, which is handed the resolved path.
        engine::PersistentDataFolder::set_path(
            engine::PersistentDataFolder::Resolve(project.product, options_.dataDir));
        soundkit::RuntimeManager::LoadBanks(project.banks);
        // What the analytics client reports of the application; its files go to the persistent folder.
        device::DeviceInfo::Configure({project.product, engine::Application::get_version(),
                                       engine::Screen::get_width(), engine::Screen::get_height(), 1.0f,
                                       engine::PersistentDataFolder::get_path()});
    } catch (const std::exception& error) {
        failure_ = error.what();
        return false;
    }
    if (!options_.inputFile.empty()) {
        try {
            engine::Input::set_source(
                std::make_shared<engine::ScriptedInputSource>(engine::InputScript::Read(options_.inputFile)));
        } catch (const std::exception& error) {
            failure_ = std::string("--input: ") + error.what();
            return false;
        }
    }
    player_ = std::make_unique<engine::Player>();
    InstallModulePhases(*player_);
    // Only starts the load. `RunFrame` checks after each frame whether it has finished.
    firstLoad_ = engine::SceneManager::LoadSceneAsync(project.scenes.front(), engine::LoadSceneMode::Single);
    return true;
}

bool GameSession::RunFrame(double dt) {
    // Incremented first, so the first call is frame 1, as the captures count. With `--capture
    // 3:a.png` the third call makes `frame_` 3 and matches.
    ++frame_;
    for (const AppOptions::Capture& capture : options_.captures) {
        if (capture.frame == frame_) {
            engine::ScreenCapture::CaptureScreenshot(capture.path);
        }
    }
    engine::FrameInput input;
    input.realDelta = dt;
    const bool running = player_->RunFrame(input);
    // Checked until the load is done, then dropped so the result is taken once. A non-empty error
    // makes this call return false even if the player would go on.
    if (firstLoad_ != nullptr && firstLoad_->get_isDone()) {
        failure_ = firstLoad_->get_error();
        firstLoad_.reset();
    }
    return running && failure_.empty();
}

int64_t GameSession::get_errorCount() const noexcept {
    return counter_->count.load();
}

int GameSession::ExitCode() const noexcept {
    return failure_.empty() && get_errorCount() == 0 ? 0 : 1;
}

}  // namespace game
