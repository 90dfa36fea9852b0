// The application's facts and requests, kept in one process-wide record.
#include "engine/system/Application.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/base/Directory.h"
#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/system/PersistentDataFolder.h"

namespace engine {
namespace {

// Keeps the application's facts in one record that the accessors reach through TheState, whose
// first call also registers Reset with the statics registry. Plain settings are stored and
// returned as they are, while the streaming folder and the language are worked out on first read
// and then cached. The persistent folder itself lives in PersistentDataFolder; here only the last
// path created is remembered. The quit request stands outside the record because other threads may
// touch it.
struct State {
    std::string createdDataPath;
    std::optional<std::string> streamingAssetsPath;
    RuntimePlatform platform = RuntimePlatform::DesktopPlayer;
    bool isFocused = true;
    int32_t targetFrameRate = -1;
    bool runInBackground = false;
    std::string version = "1.0";
    std::string productName;
    std::string companyName;
    std::optional<SystemLanguage> systemLanguage;
};

// Atomic since any thread may request or poll quitting. It can't be a member of State, because an
// atomic isn't assignable from another and Reset assigns a whole new State.
std::atomic<bool> quitRequested{false};

State& TheState() {
    static State state;
    // Initialised once, so the callback is registered once. The callback re-enters TheState
    // through Reset and so must not run until this initialisation has finished.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.system.application", [] { Application::Reset(); });
        return true;
    }();
    (void)registered;
    return state;
}

// The install tree keeps the program's folder beside content/; without /proc the working folder
// stands in for it.
std::string DefaultStreamingAssetsPath() {
    // The error_code overload reports a failed read here instead of throwing.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string folder = error ? std::string() : Path::GetDirectoryName(program.string());
    return Path::Combine(folder, "content/streaming");
}

}  // namespace

std::string Application::get_persistentDataPath() {
    State& state = TheState();
    // Resolves only when the host set no folder but gave a product name. The result is stored, so
    // a later change of product name doesn't move the folder. With neither, get_path raises.
    if (!PersistentDataFolder::IsSet() && !state.productName.empty()) {
        PersistentDataFolder::set_path(PersistentDataFolder::Resolve(state.productName));
    }
    std::string path = PersistentDataFolder::get_path();
    if (path != state.createdDataPath) {
        Directory::CreateDirectory(path);
        // Recorded after the creation succeeds, so a failed attempt is repeated on the next call.
        // A changed path is created in its turn.
        state.createdDataPath = path;
    }
    return path;
}

std::string Application::get_streamingAssetsPath() {
    State& state = TheState();
    // Tests whether a value is present, not whether it is empty: an empty path from the host also
    // stops the lookup.
    if (!state.streamingAssetsPath) {
        state.streamingAssetsPath = DefaultStreamingAssetsPath();
    }
    return *state.streamingAssetsPath;
}

void Application::set_streamingAssetsPath(std::string value) {
    TheState().streamingAssetsPath = std::move(value);
}

RuntimePlatform Application::get_platform() {
    return TheState().platform;
}

void Application::set_platform(RuntimePlatform value) {
    TheState().platform = value;
}

bool Application::get_isFocused() {
    return TheState().isFocused;
}

void Application::set_isFocused(bool value) {
    TheState().isFocused = value;
}

int32_t Application::get_targetFrameRate() {
    return TheState().targetFrameRate;
}

void Application::set_targetFrameRate(int32_t value) {
    TheState().targetFrameRate = value;
}

bool Application::get_runInBackground() {
    return TheState().runInBackground;
}

void Application::set_runInBackground(bool value) {
    TheState().runInBackground = value;
}

// The reference is to the stored string, so a later set_version or Reset changes what the caller
// sees.
const std::string& Application::get_version() {
    return TheState().version;
}

void Application::set_version(std::string value) {
    TheState().version = std::move(value);
}

const std::string& Application::get_productName() {
    return TheState().productName;
}

void Application::set_productName(std::string value) {
    TheState().productName = std::move(value);
}

const std::string& Application::get_companyName() {
    return TheState().companyName;
}

void Application::set_companyName(std::string value) {
    TheState().companyName = std::move(value);
}

SystemLanguage Application::get_systemLanguage() {
    State& state = TheState();
    if (!state.systemLanguage) {
        state.systemLanguage = SystemLanguageFromEnvironment();
    }
    return *state.systemLanguage;
}

void Application::set_systemLanguage(SystemLanguage value) {
    TheState().systemLanguage = value;
}

void Application::Quit() {
    // Called for its side effect: it registers the reset, so the quit flag is cleared even if
    // nothing else has used Application.
    TheState();
    quitRequested.store(true);
}

bool Application::IsQuitRequested() {
    return quitRequested.load();
}

Event<const std::string&, const std::string&, LogType>& Application::get_logMessageReceived() {
    return Log::MessageReceived();
}

void Application::Reset() {
    // A fresh State also drops the cached streaming folder and language, so the next reads work
    // them out again.
    TheState() = State{};
    quitRequested.store(false);
}

}  // namespace engine
