// Scene loads and unloads on the frame loop's scene phase.
#include "engine/scene/SceneManager.h"

#include <utility>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/runtime/Player.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/ObjectTreeReader.h"
#include "engine/scene/ProjectFile.h"

namespace engine {
namespace detail {

// Queues scene loads and unloads and carries them out on the player's scene phase rather than at
// the call. Load and unload calls append a Request to one shared State and return its
// SceneOperation; Attach makes sure the current player has a hook that calls RunScenePhase. That
// method reads a due scene into dormant objects (progress 0.9), activates it once the operation
// allows activation, and drops finished requests. Activation and unloading run object callbacks
// that may queue further requests, so a reference into the queue must not be used after them.
struct SceneOperationWriter {
    static void Progress(SceneOperation& operation, float value) { operation.progress_ = value; }
    static void Done(SceneOperation& operation, Scene scene) {
        operation.scene_ = scene;
        operation.progress_ = 1.0f;
        operation.done_ = true;
    }
    static void Failed(SceneOperation& operation, std::string error) {
        operation.error_ = std::move(error);
        operation.progress_ = 1.0f;
        operation.done_ = true;
    }
};

}  // namespace detail

namespace {

using detail::SceneOperationWriter;

// One queued load or unload. A load uses buildIndex, mode, built and roots; an unload uses target.
// The roots are held here between building and activation, which may be many frames apart when
// activation is held back.
struct Request {
    std::shared_ptr<SceneOperation> operation;
    bool unload = false;
    std::string name;
    int32_t buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    int64_t requestedAt = 0;  // scene phases run before the request
    Scene target;             // the scene to unload
    bool built = false;
    std::vector<Ref<GameObject>> roots;
};

// Lives inside the player's hook: when the player goes, so does the hook, and this notes it.
struct Attachment {
    ~Attachment();
};

struct State {
    std::vector<Request> requests;
    int64_t phase = 0;
    int32_t loadFrames = 1;
    Player* player = nullptr;
    Player::HookId hook = 0;
};

State& TheState() {
    static State state;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.scene.manager", [] { SceneManager::Reset(); });
        return true;
    }();
    (void)registered;
    return state;
}

Attachment::~Attachment() {
    TheState().player = nullptr;
}

// Both callers attach first and push afterwards, so a throw here leaves nothing queued. Repeated
// calls for the same player return early and add no second hook.
void Attach() {
    Player* player = Player::get_current();
    if (player == nullptr) {
        throw InvalidOperationError(
            "SceneManager: scenes load on a running player's frames; none is running");
    }
    State& state = TheState();
    if (state.player == player) {
        return;
    }
    // Held by a shared pointer so that copies of the callable share one Attachment; its destructor
    // clears state.player when the last copy goes.
    auto attachment = std::make_shared<Attachment>();
    state.hook = player->AddPhaseHook(FramePhase::Scenes, "SceneManager::RunScenePhase",
                                      [attachment] { SceneManager::RunScenePhase(); });
    state.player = player;
}

// Bounds the destroy loop, which could otherwise run forever if callbacks made a new root for
// every one destroyed. If destroying A makes B in the same scene, the first pass takes A and the
// second takes B.
constexpr int32_t kUnloadPasses = 16;

// Roots flagged DontSaveInBuild are moved out first and survive. The rest are destroyed, and
// MarkUnloaded comes last, after any stragglers have been moved to the kept scene.
void UnloadNow(Scene scene) {
    const Scene kept = SceneList::get_dontDestroyOnLoadScene();
    for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
        if (HasFlag(root->get_hideFlags(), HideFlags::DontSaveInBuild)) {
            SceneList::MoveRootToScene(root, kept);
        }
    }
    // Objects made by the dying objects' callbacks as roots of this scene go in a later pass.
    for (int32_t pass = 0; pass < kUnloadPasses && scene.get_rootCount() > 0; ++pass) {
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            Object::DestroyImmediate(root);
        }
    }
    if (scene.get_rootCount() > 0) {
        EngineLog(EngineLogKind::Error, "SceneManager::UnloadSceneAsync: objects kept appearing in '" +
                                            scene.get_name() +
                                            "' while it unloaded; they are kept across loads");
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            SceneList::MoveRootToScene(root, kept);
        }
    }
    SceneList::MarkUnloaded(scene);
}

void Fail(Request& request, const std::string& message) {
    SceneOperationWriter::Failed(*request.operation, message);
    EngineLog(EngineLogKind::Error,
              "SceneManager::LoadSceneAsync: scene '" + request.name + "' was not loaded: " + message);
}

// Reads the file into a dormant scene, so its objects exist but wait for Activate. A standard
// exception ends the operation as failed and is logged, not passed on to the frame loop; built
// then stays false and the request is dropped at the end of the phase.
void Build(Request& request) {
    const std::string path = ProjectFile::ScenePath(request.name);
    try {
        const ContentDocument document = ContentDocument::Read(AssetDatabase::FullPath(path), path);
        request.roots = ObjectTreeReader::ReadScene(document, SceneList::CreateDormant(request.name));
        request.built = true;
        SceneOperationWriter::Progress(*request.operation, 0.9f);
    } catch (const std::exception& error) {
        Fail(request, error.what());
    }
}

// The order matters: in Single mode the old scenes go first, then the roots move into the new
// scene, which becomes active before the activation batch runs, so callbacks in the batch already
// see it as the active scene. Done comes last; inside those callbacks the operation still reads as
// unfinished.
void Activate(Request& request) {
    if (request.mode == LoadSceneMode::Single) {
        for (const Scene& other : SceneList::get_loadedScenes()) {
            UnloadNow(other);
        }
    }
    const Scene scene =
        SceneList::Create(request.name, ProjectFile::ScenePath(request.name), request.buildIndex);
    for (const Ref<GameObject>& root : request.roots) {
        if (root) {
            SceneList::MoveRootToScene(root, scene);
        }
    }
    if (request.mode == LoadSceneMode::Single) {
        SceneList::set_activeScene(scene);
    }
    Time::MarkLevelLoaded();
    const std::vector<Ref<GameObject>> roots = std::move(request.roots);
    Lifecycle::RunActivationBatch(roots);
    SceneOperationWriter::Done(*request.operation, scene);
}

}  // namespace

int32_t SceneManager::get_sceneCount() {
    return static_cast<int32_t>(SceneList::get_loadedScenes().size());
}

Scene SceneManager::GetSceneAt(int32_t index) {
    const std::vector<Scene> scenes = SceneList::get_loadedScenes();
    if (index < 0 || index >= static_cast<int32_t>(scenes.size())) {
        throw ArgumentOutOfRangeError("SceneManager::GetSceneAt: index " + NumberText::Format(index) +
                                      " is outside the " + NumberText::Format(scenes.size()) +
                                      " loaded scenes");
    }
    return scenes[static_cast<size_t>(index)];
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    for (const Scene& scene : SceneList::get_loadedScenes()) {
        if (scene.get_name() == name) {
            return scene;
        }
    }
    return Scene();
}

Scene SceneManager::GetActiveScene() {
    return SceneList::get_activeScene();
}

bool SceneManager::SetActiveScene(Scene scene) {
    for (const Scene& loaded : SceneList::get_loadedScenes()) {
        if (loaded == scene) {
            SceneList::set_activeScene(scene);
            return true;
        }
    }
    return false;
}

// Gives null for a name the applied project does not list, and throws when no player is running.
// The file is not read here; a missing or faulty one shows up later as a failed operation.
std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view sceneName, LoadSceneMode mode) {
    const std::string name(sceneName);
    const int32_t index = ProjectFile::get_current().FindScene(name);
    if (index < 0) {
        EngineLog(EngineLogKind::Error,
                  "SceneManager::LoadSceneAsync: no scene named '" + name + "' is listed in the project");
        return nullptr;
    }
    Attach();
    State& state = TheState();
    Request request;
    request.operation = std::make_shared<SceneOperation>();
    request.name = name;
    request.buildIndex = index;
    request.mode = mode;
    // The build waits until the phase counter reaches requestedAt + loadFrames: a request made at
    // counter 7 with loadFrames 3 is built in phase 10.
    request.requestedAt = state.phase;
    state.requests.push_back(std::move(request));
    return state.requests.back().operation;
}

// The scene kept across loads cannot be unloaded. Two unloads of one scene can both be queued; the
// second finds it no longer loaded and simply completes.
std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    if (!scene.get_isLoaded() || scene == SceneList::get_dontDestroyOnLoadScene()) {
        EngineLog(EngineLogKind::Error,
                  "SceneManager::UnloadSceneAsync: the scene '" + scene.get_name() + "' is not loaded");
        return nullptr;
    }
    Attach();
    State& state = TheState();
    Request request;
    request.operation = std::make_shared<SceneOperation>();
    request.unload = true;
    request.name = scene.get_name();
    request.target = scene;
    request.requestedAt = state.phase;
    state.requests.push_back(std::move(request));
    return state.requests.back().operation;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view sceneName) {
    const Scene scene = GetSceneByName(sceneName);
    if (!scene.IsValid()) {
        EngineLog(EngineLogKind::Error, "SceneManager::UnloadSceneAsync: no loaded scene is named '" +
                                            std::string(sceneName) + "'");
        return nullptr;
    }
    return UnloadSceneAsync(scene);
}

int32_t SceneManager::get_loadFrames() noexcept {
    return TheState().loadFrames;
}

// The value is read anew in each phase, so a change also affects loads already waiting.
void SceneManager::set_loadFrames(int32_t value) {
    if (value < 1) {
        throw ArgumentOutOfRangeError("SceneManager::set_loadFrames: a load takes at least one frame, not " +
                                      NumberText::Format(value));
    }
    TheState().loadFrames = value;
}

void SceneManager::RunScenePhase() {
    State& state = TheState();
    const int64_t now = ++state.phase;
    // Requests made during this phase (by the callbacks of an activation) wait for the next one.
    const size_t count = state.requests.size();
    for (size_t i = 0; i < count; ++i) {
        Request& request = state.requests[i];
        if (request.operation->get_isDone()) {
            continue;
        }
        if (request.unload) {
            if (now > request.requestedAt) {
                if (request.target.get_isLoaded()) {
                    UnloadNow(request.target);
                }
                // Indexed again because callbacks run by UnloadNow may append to the vector and
                // move its elements, which would leave the reference dangling.
                SceneOperationWriter::Done(*state.requests[i].operation, Scene());
            }
            continue;
        }
        if (!request.built && now >= request.requestedAt + state.loadFrames) {
            Build(request);
        }
        // A load can be built and activated in the same phase. One whose activation is held back
        // stays queued without blocking the requests behind it.
        if (state.requests[i].built && !state.requests[i].operation->get_isDone() &&
            state.requests[i].operation->get_allowSceneActivation()) {
            // Moved into a local so that requests appended by activation callbacks cannot
            // invalidate it. The slot's operation pointer is then put back, because the erase
            // below dereferences the operation of each slot.
            Request activating = std::move(state.requests[i]);
            state.requests[i].operation = activating.operation;
            Activate(activating);
        }
    }
    std::erase_if(state.requests, [](const Request& request) { return request.operation->get_isDone(); });
}

// Destroys the roots that were built but not yet activated; scenes already loaded are left alone.
void SceneManager::Reset() {
    State& state = TheState();
    for (Request& request : state.requests) {
        for (const Ref<GameObject>& root : request.roots) {
            Object::DestroyImmediate(root);
        }
    }
    state.requests.clear();
    state.phase = 0;
    state.loadFrames = 1;
    if (state.player != nullptr && state.player == Player::get_current()) {
        state.player->RemovePhaseHook(state.hook);
    }
    state.player = nullptr;
}

}  // namespace engine
