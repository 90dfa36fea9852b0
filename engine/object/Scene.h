// Scene: a loaded scene's handle, and SceneList, the minimal container of scenes and their root objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/Ref.h"

namespace engine {

class GameObject;

/// A value handle to a scene; the default one is invalid.
class Scene {
public:
    Scene() = default;

    /// True for a scene that was created (loaded or since unloaded).
    bool IsValid() const noexcept;
    /// Name, path and build index as given when it was created ("" and -1 for an invalid scene).
    const std::string& get_name() const noexcept;
    const std::string& get_path() const noexcept;
    int32_t get_buildIndex() const noexcept;
    bool get_isLoaded() const noexcept;
    /// Number of root objects.
    int32_t get_rootCount() const noexcept;
    /// Root objects in order (file order, then creation order).
    std::vector<Ref<GameObject>> GetRootGameObjects() const;
    /// Identifies the scene (0 for invalid); unique for the process.
    int32_t get_handle() const noexcept { return handle_; }

    bool operator==(const Scene& other) const noexcept = default;

private:
    friend class SceneList;
    explicit Scene(int32_t handle) noexcept : handle_(handle) {}

    int32_t handle_ = 0;
};

/// The scenes in load order, the active scene and the scene kept across loads. A scene manager builds
/// on it; tests use it directly.
class SceneList {
public:
    /// A new loaded, empty scene appended to the load order.
    static Scene Create(std::string name, std::string path = "", int32_t buildIndex = -1);
    /// The active scene; when none is loaded an empty one named "" is created and made active.
    static Scene get_activeScene();
    /// Makes a loaded scene active; raises `ArgumentError` for another.
    static void set_activeScene(Scene scene);
    /// Loaded scenes in load order (not the scene kept across loads).
    static std::vector<Scene> get_loadedScenes();
    /// The scene `Object::DontDestroyOnLoad` moves roots to; made on first use.
    static Scene get_dontDestroyOnLoadScene();
    /// A new scene outside the load order whose objects never wake (no callback reaches them): prefab
    /// assets, and scenes built before their activation, whose roots then move out with `MoveRootToScene`.
    static Scene CreateDormant(std::string name);
    /// True for a scene made by `CreateDormant`.
    static bool IsDormant(Scene scene) noexcept;
    /// Moves root object `root` to the end of `scene`'s roots; raises `ArgumentError` when it is not a root
    /// or the scene is not loaded (the scene kept across loads and dormant scenes count as loaded).
    static void MoveRootToScene(const Ref<GameObject>& root, Scene scene);
    /// Marks a scene unloaded once its roots are gone; the active scene moves to the first loaded one.
    static void MarkUnloaded(Scene scene);
    /// Forgets every scene (between tests; objects go with `Lifecycle::Reset`).
    static void Reset() noexcept;
    /// Changes whenever the scene order of objects may have changed (scenes made or unloaded, roots
    /// added, removed or moved, objects re-parented or moved among their siblings); caches of that
    /// order compare it.
    static uint64_t get_orderVersion() noexcept;

private:
    friend class GameObject;
    friend class Transform;
    friend class Lifecycle;
    friend class Object;
    friend class Scene;

    /// The scene value for a handle (invalid for 0).
    static Scene SceneOf(int32_t handle) noexcept { return Scene(handle); }
    /// Appends `object` as the scene's last root.
    static void AddRoot(int32_t handle, GameObject& object);
    /// Removes `object` from its scene's roots (later roots shift), in constant time.
    static void RemoveRoot(GameObject& object) noexcept;
    /// The root's index among its scene's roots.
    static int32_t RootIndexOf(const GameObject& root) noexcept;
    /// Moves the root to `index` among its scene's roots (clamped).
    static void MoveRoot(GameObject& root, int32_t index);
    /// Drops the holes of a root list, renumbering the roots.
    static void CloseRoots(std::vector<GameObject*>& roots) noexcept;
    /// Notes a change of the scene order.
    static void OrderChanged() noexcept;
};

}  // namespace engine
