// The scene table: names, load state, root lists, the active scene and the scene kept across loads.
#include "engine/object/Scene.h"

#include <algorithm>

#include "engine/base/Assert.h"
#include "engine/base/Exception.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

namespace engine {
namespace {

// Keeps one process-wide table of scenes, in which a Scene value is only a number that Find turns
// into an entry on each call. Entries are never taken out singly, since a handle is an offset into
// the table: unloading just clears a flag, and Reset empties everything. Each root object carries
// its scene's handle and its slot in that scene's root list, and AddRoot, RemoveRoot, CloseRoots
// and MoveRoot keep list and object in agreement. Changes to the order raise a version number that
// caches compare.
struct SceneData {
    std::string name;
    std::string path;
    int32_t buildIndex = -1;
    bool loaded = true;
    bool kept = false;     // the scene kept across loads: not in the load order
    bool dormant = false;  // prefab assets and scenes awaiting activation: not loaded, nothing wakes
    // Root objects in order. A root that leaves leaves a hole (null), so removal takes constant time
    // whatever the scene holds (holes at the end are dropped at once). Holes that outnumber the roots
    // are closed by the next walk or append, not as roots leave: a frame removing many roots renumbers
    // only what is left, once.
    std::vector<GameObject*> roots;
    // Equals the number of non-null entries in roots, so the size of the list minus this gives the
    // holes.
    int32_t rootCount = 0;
};

struct Scenes {
    // Handles continue across resets, so a scene value kept from before never names a new scene.
    int32_t firstHandle = 1;
    std::vector<SceneData> list;
    int32_t active = 0;
    int32_t kept = 0;
};

// A function-local static is built on first use, so the table exists even when another file's
// static initialiser asks for it.
Scenes& TheScenes() {
    static Scenes scenes;
    return scenes;
}

// Only ever goes up, and Reset raises it too, so a cache filled before a reset does not match
// afterwards.
uint64_t orderVersion = 0;

// The pointer aims into a vector that Create may reallocate, so look it up again after creating a
// scene. Example: with firstHandle 1 and three scenes, handles 1 to 3 are found; after a reset
// firstHandle is 4, and old handle 2 gives index -2 and null.
SceneData* Find(int32_t handle) noexcept {
    Scenes& scenes = TheScenes();
    // Widened to 64 bits so that the subtraction cannot overflow for any handle.
    const int64_t index = static_cast<int64_t>(handle) - scenes.firstHandle;
    if (handle == 0 || index < 0 || index >= static_cast<int64_t>(scenes.list.size())) {
        return nullptr;
    }
    return &scenes.list[static_cast<size_t>(index)];
}

// Both limits must be passed: 50 slots with 10 roots have 40 holes and qualify, while 100 slots
// with 60 roots also have 40 but do not. This spreads the linear cost of closing over many
// removals.
bool HasManyHoles(const SceneData& data) noexcept {
    const size_t holes = data.roots.size() - static_cast<size_t>(data.rootCount);
    return holes > 32 && holes > static_cast<size_t>(data.rootCount);
}

// Gives the getters that return a reference something lasting to refer to when the handle is
// invalid.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

bool Scene::IsValid() const noexcept {
    return Find(handle_) != nullptr;
}

// The reference points into the table entry, so copy the text if it must outlast the creation of
// another scene or a reset.
const std::string& Scene::get_name() const noexcept {
    const SceneData* data = Find(handle_);
    return data != nullptr ? data->name : EmptyText();
}

const std::string& Scene::get_path() const noexcept {
    const SceneData* data = Find(handle_);
    return data != nullptr ? data->path : EmptyText();
}

int32_t Scene::get_buildIndex() const noexcept {
    const SceneData* data = Find(handle_);
    return data != nullptr ? data->buildIndex : -1;
}

bool Scene::get_isLoaded() const noexcept {
    const SceneData* data = Find(handle_);
    return data != nullptr && data->loaded;
}

int32_t Scene::get_rootCount() const noexcept {
    const SceneData* data = Find(handle_);
    return data != nullptr ? data->rootCount : 0;
}

// Returns a separate list, so the caller can add or remove roots while walking it. Closing holes
// here renumbers slots but keeps the order, so the order version stays as it is.
std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
    std::vector<Ref<GameObject>> roots;
    if (SceneData* data = Find(handle_)) {
        if (HasManyHoles(*data)) {
            SceneList::CloseRoots(data->roots);
        }
        roots.reserve(static_cast<size_t>(data->rootCount));
        for (GameObject* root : data->roots) {
            if (root != nullptr) {
                roots.emplace_back(root);
            }
        }
    }
    return roots;
}

Scene SceneList::Create(std::string name, std::string path, int32_t buildIndex) {
    Scenes& scenes = TheScenes();
    SceneData data;
    data.name = std::move(name);
    data.path = std::move(path);
    data.buildIndex = buildIndex;
    scenes.list.push_back(std::move(data));
    OrderChanged();
    // The new entry is the last one: with firstHandle 4 and a list now holding two scenes, the
    // handle is 5.
    return Scene(scenes.firstHandle + static_cast<int32_t>(scenes.list.size()) - 1);
}

Scene SceneList::get_activeScene() {
    Scenes& scenes = TheScenes();
    // Handle 0 finds nothing, so "none chosen yet" and "since unloaded" both lead to the same
    // fallback.
    if (Find(scenes.active) == nullptr || !Find(scenes.active)->loaded) {
        scenes.active = 0;
        for (const Scene& scene : get_loadedScenes()) {
            scenes.active = scene.get_handle();
            break;
        }
        if (scenes.active == 0) {
            scenes.active = Create("").get_handle();
        }
    }
    return Scene(scenes.active);
}

void SceneList::set_activeScene(Scene scene) {
    const SceneData* data = Find(scene.get_handle());
    // The kept scene is loaded but still refused, in line with get_loadedScenes, which the
    // fallback chooses from.
    if (data == nullptr || !data->loaded || data->kept) {
        throw ArgumentError("SceneList::set_activeScene: the scene '" + scene.get_name() + "' is not loaded");
    }
    TheScenes().active = scene.get_handle();
}

std::vector<Scene> SceneList::get_loadedScenes() {
    Scenes& scenes = TheScenes();
    std::vector<Scene> loaded;
    for (size_t i = 0; i < scenes.list.size(); ++i) {
        // Dormant scenes need no test of their own, because CreateDormant clears their loaded
        // flag.
        if (scenes.list[i].loaded && !scenes.list[i].kept) {
            loaded.push_back(Scene(scenes.firstHandle + static_cast<int32_t>(i)));
        }
    }
    return loaded;
}

Scene SceneList::get_dontDestroyOnLoadScene() {
    Scenes& scenes = TheScenes();
    if (scenes.kept == 0) {
        scenes.kept = Create("DontDestroyOnLoad").get_handle();
        // Looked up only after Create, which may have moved the entries.
        Find(scenes.kept)->kept = true;
    }
    return Scene(scenes.kept);
}

Scene SceneList::CreateDormant(std::string name) {
    const Scene scene = Create(std::move(name));
    SceneData* data = Find(scene.get_handle());
    data->loaded = false;
    data->dormant = true;
    return scene;
}

bool SceneList::IsDormant(Scene scene) noexcept {
    const SceneData* data = Find(scene.get_handle());
    return data != nullptr && data->dormant;
}

void SceneList::MoveRootToScene(const Ref<GameObject>& root, Scene scene) {
    GameObject& object = *root;
    const SceneData* data = Find(scene.get_handle());
    if (data == nullptr || !(data->loaded || data->dormant)) {
        throw ArgumentError("SceneList::MoveRootToScene: the scene '" + scene.get_name() + "' is not loaded");
    }
    // Only roots sit in a scene's list; a child belongs to the scene of its topmost ancestor and
    // moves along with it.
    if (object.get_transform()->get_parent()) {
        throw ArgumentError("SceneList::MoveRootToScene: '" + object.get_name() + "' is not a root object");
    }
    // Staying in the same scene leaves the root at its present place instead of sending it to the
    // end.
    if (object.sceneHandle_ == scene.get_handle()) {
        return;
    }
    RemoveRoot(object);
    AddRoot(scene.get_handle(), object);
}

void SceneList::MarkUnloaded(Scene scene) {
    SceneData* data = Find(scene.get_handle());
    if (data == nullptr || !data->loaded) {
        return;
    }
    // Roots must have left before this call; the entry itself stays, so the scene's name and path
    // can still be read.
    ENGINE_ASSERT(data->rootCount == 0);
    data->loaded = false;
    OrderChanged();
    Scenes& scenes = TheScenes();
    if (scenes.active == scene.get_handle()) {
        scenes.active = 0;
        for (const Scene& loaded : get_loadedScenes()) {
            scenes.active = loaded.get_handle();
            break;
        }
    }
}

void SceneList::Reset() noexcept {
    Scenes& scenes = TheScenes();
    // Moves past every handle given out so far, and must run before the list is cleared, while its
    // size is still known.
    scenes.firstHandle += static_cast<int32_t>(scenes.list.size());
    scenes.list.clear();
    scenes.active = 0;
    scenes.kept = 0;
    OrderChanged();
}

uint64_t SceneList::get_orderVersion() noexcept {
    return orderVersion;
}

void SceneList::OrderChanged() noexcept {
    ++orderVersion;
}

void SceneList::AddRoot(int32_t handle, GameObject& object) {
    SceneData* data = Find(handle);
    ENGINE_ASSERT(data != nullptr);
    // Closing comes before the slot is taken, since it shortens the list and the new slot is the
    // list's size.
    if (HasManyHoles(*data)) {
        CloseRoots(data->roots);
    }
    object.rootSlot_ = static_cast<int32_t>(data->roots.size());
    data->roots.push_back(&object);
    ++data->rootCount;
    object.sceneHandle_ = handle;
    OrderChanged();
}

void SceneList::RemoveRoot(GameObject& object) noexcept {
    SceneData* data = Find(object.sceneHandle_);
    // Cleared even when the object turns out not to be listed, as after a reset; the checks below
    // then leave the list alone.
    object.sceneHandle_ = 0;
    const auto slot = static_cast<size_t>(object.rootSlot_);
    if (data == nullptr || object.rootSlot_ < 0 || slot >= data->roots.size() ||
        data->roots[slot] != &object) {
        return;
    }
    data->roots[slot] = nullptr;
    object.rootSlot_ = -1;
    --data->rootCount;
    OrderChanged();
    // Keeps the last slot filled. Example: removing B from A, B, C leaves A, null, C; removing C
    // then drops both trailing nulls and leaves only A.
    while (!data->roots.empty() && data->roots.back() == nullptr) {
        data->roots.pop_back();
    }
}

// Keeps the order of the roots and renumbers them even when there were no holes, which MoveRoot
// relies on after its insert.
void SceneList::CloseRoots(std::vector<GameObject*>& roots) noexcept {
    std::erase(roots, nullptr);
    for (size_t i = 0; i < roots.size(); ++i) {
        roots[i]->rootSlot_ = static_cast<int32_t>(i);
    }
}

int32_t SceneList::RootIndexOf(const GameObject& root) noexcept {
    SceneData* data = Find(root.sceneHandle_);
    if (data == nullptr) {
        return -1;
    }
    // A slot number equals the position among the roots only when there are no holes, so they are
    // closed first, at a cost linear in the list.
    CloseRoots(data->roots);
    return root.rootSlot_;
}

void SceneList::MoveRoot(GameObject& root, int32_t index) {
    SceneData* data = Find(root.sceneHandle_);
    ENGINE_ASSERT(data != nullptr);
    auto& roots = data->roots;
    CloseRoots(roots);
    roots.erase(roots.begin() + root.rootSlot_);
    // Clamped against the list without the root. Example: moving A to 9 in A, B, C leaves B, C, so
    // 9 becomes 2 and the result is B, C, A.
    const int32_t clamped = std::clamp(index, 0, static_cast<int32_t>(roots.size()));
    roots.insert(roots.begin() + clamped, &root);
    CloseRoots(roots);
    OrderChanged();
}

}  // namespace engine
