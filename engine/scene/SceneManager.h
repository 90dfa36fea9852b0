// SceneManager: scenes loaded by name, single or additive, over frames; unloading; the active scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object/Scene.h"
#include "engine/runtime/AsyncOperation.h"

namespace engine {

namespace detail {
struct SceneOperationWriter;
}

/// How a load treats the scenes already loaded.
enum class LoadSceneMode : int32_t { Single = 0, Additive = 1 };

/// A scene load or unload in flight. A load reads and builds its scene (nothing awake) in the scene
/// phase of the frame after the request, `progress` 0.9; it activates in that phase when allowed, else
/// in the scene phase after `allowSceneActivation` turns true; then `isDone`, `progress` 1. A load whose
/// file is rejected is done at once with `get_error()` set and no scene.
class SceneOperation : public AsyncOperation {
public:
    bool get_isDone() const override { return done_; }
    float get_progress() const override { return progress_; }
    /// The loaded scene once activated (invalid before and for unloads).
    Scene get_scene() const noexcept { return scene_; }
    /// The loader's message ("file:line:col: /pointer: message") when the load failed, else empty.
    const std::string& get_error() const noexcept { return error_; }

private:
    friend struct detail::SceneOperationWriter;

    bool done_ = false;
    float progress_ = 0.0f;
    Scene scene_;
    std::string error_;
};

/// Process-wide, main thread only. Scene names are the project's scene list (file stems under scenes/).
/// The work happens in the running player's scene phase (frame phase 4), which the first request
/// hooks into.
class SceneManager {
public:
    /// Loaded scenes (not the one kept across loads).
    static int32_t get_sceneCount();
    /// Loaded scene `index` in load order; raises `ArgumentOutOfRangeError` outside 0..count-1.
    static Scene GetSceneAt(int32_t index);
    /// The first loaded scene named `name`, else an invalid scene.
    static Scene GetSceneByName(std::string_view name);
    /// The scene new objects go to (one named "" is made when none is loaded).
    static Scene GetActiveScene();
    /// Makes a loaded scene active; false (nothing changes) for another.
    static bool SetActiveScene(Scene scene);

    /// Starts loading scene `sceneName`. `Single`: once built and allowed, every other scene unloads
    /// (roots flagged `DontSaveInBuild` and those kept across loads stay), then the new one activates and
    /// becomes the active scene. `Additive` leaves the others and the active scene alone. Activation:
    /// roots in file order, one batch (`Awake`, `OnEnable`) over the whole scene, `timeSinceLevelLoad`
    /// restarted. An unknown name logs one error and returns null. Raises `InvalidOperationError`
    /// without a running player.
    static std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view sceneName,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    /// Starts unloading `scene` (done in the next scene phase): its objects are destroyed (`OnDisable`,
    /// `OnDestroy`, their routines stop), `DontSaveInBuild` roots move to the scene kept across loads.
    /// A scene that is not loaded logs one error and gives null.
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene scene);
    /// The same for the first loaded scene named `sceneName`.
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view sceneName);

    /// Frames between a load request and the scene phase that builds it (1; tests lengthen loads).
    static int32_t get_loadFrames() noexcept;
    static void set_loadFrames(int32_t value);

    /// The scene phase: due builds, activations and unloads, in request order. The player calls it.
    static void RunScenePhase();

    /// Forgets pending operations and the player hook (between tests).
    static void Reset();
};

}  // namespace engine
