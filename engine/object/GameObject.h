// GameObject: a named, tagged, layered node of the scene tree holding an ordered list of components.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object/CachedCast.h"
#include "engine/object/Component.h"
#include "engine/object/InlineVector.h"
#include "engine/object/Object.h"
#include "engine/object/Scene.h"

namespace engine {

class Transform;

/// A node of the scene tree. Components are ordered, the Transform first, new ones appended.
class GameObject final : public Object {
    ENGINE_TYPE(GameObject, Object, "Engine.GameObject")

public:
    /// A new active game object with a Transform, the last root of the active scene.
    static Ref<GameObject> Create(std::string name);
    /// The same as the last root of `scene` (a loaded or dormant scene, or the one kept across loads);
    /// raises `ArgumentError` for another.
    static Ref<GameObject> Create(std::string name, Scene scene);
    /// The same with a transform of `transformType` (`Transform` or a creatable subclass; another type
    /// raises `ArgumentError`).
    static Ref<GameObject> Create(std::string name, Scene scene, const TypeInfo& transformType);

    Ref<Transform> get_transform() const;
    /// 0..31; other values raise `ArgumentOutOfRangeError`.
    int32_t get_layer() const noexcept { return layer_; }
    void set_layer(int32_t value);
    /// "Untagged" by default; an undeclared tag raises `ArgumentError` (also in `CompareTag`).
    const std::string& get_tag() const noexcept { return tag_; }
    void set_tag(std::string_view value);
    bool CompareTag(std::string_view tag) const;
    /// Counts tag changes of any game object (caches keyed by tags, such as the main camera, compare it).
    static uint64_t get_tagChangeCount() noexcept;

    bool get_activeSelf() const noexcept { return activeSelf_; }
    /// Active itself and every ancestor active.
    bool get_activeInHierarchy() const noexcept { return activeInHierarchy_; }
    /// Activating runs a batch (Awake, OnEnable) over what enters the active hierarchy before returning;
    /// deactivating calls OnDisable at once, pre-order.
    void SetActive(bool value);
    /// The scene of the object's root.
    Scene get_scene() const;

    /// The first component that is a T, in component order (activity ignored); null when none.
    template <typename T>
    Ref<T> GetComponent() const {
        return Ref<T>(CachedCast<T>(FindComponent(&Matches<T>, nullptr)));
    }
    /// The first component of registered type `type` (or a subclass).
    Ref<Component> GetComponent(const TypeInfo& type) const;
    /// Every component that is a T, in component order.
    template <typename T>
    std::vector<Ref<T>> GetComponents() const {
        return Collected<T>(Scope::Self, true);
    }
    /// Self, then descendants depth first in sibling order; objects inactive in the hierarchy (the start
    /// object too) are skipped unless `includeInactive`.
    template <typename T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const {
        return First<T>(Scope::Children, includeInactive);
    }
    template <typename T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
        return Collected<T>(Scope::Children, includeInactive);
    }
    /// Self, then parents nearest first, skipping objects inactive in the hierarchy unless
    /// `includeInactive`.
    template <typename T>
    Ref<T> GetComponentInParent(bool includeInactive = false) const {
        return First<T>(Scope::Parents, includeInactive);
    }
    template <typename T>
    std::vector<Ref<T>> GetComponentsInParent(bool includeInactive = false) const {
        return Collected<T>(Scope::Parents, includeInactive);
    }

    /// Appends a new T (after the components its class requires, added first when missing). On an active
    /// object it is awake (and enabled) before this returns.
    template <typename T>
    Ref<T> AddComponent() {
        static_assert(std::is_same_v<typename T::ThisType, T>, "the component class lacks ENGINE_TYPE");
        return AddComponent(T::StaticType()).template Cast<T>();
    }
    /// The same by registered type; raises `ArgumentError` for a type that is not a creatable component or
    /// for a second Transform. A subclass of `Transform` replaces a plain Transform: the new one takes its
    /// place, parent, children and local pose, and handles to the old one go dead.
    Ref<Component> AddComponent(const TypeInfo& type);

    /// Appends a new component of `type` as it stands, adding no required components (scene and prefab
    /// builders, which reproduce a stored component list). Same errors and activation as `AddComponent`.
    Ref<Component> AppendComponent(const TypeInfo& type);

    /// Number of components, the Transform included.
    int32_t get_componentCount() const noexcept { return static_cast<int32_t>(components_.size()); }
    /// The component at `index` in component order; raises `IndexOutOfRangeError`.
    Ref<Component> GetComponentAtIndex(int32_t index) const;

    /// The first active object with `tag` (loaded scenes in order, roots in order, pre-order); null when
    /// none; an undeclared tag raises `ArgumentError`.
    static Ref<GameObject> FindWithTag(std::string_view tag);
    static Ref<GameObject> FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
    /// Every active object with `tag`, in the same order.
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Object;
    friend class Transform;
    friend class Lifecycle;
    friend class SceneList;

    enum class Scope { Self, Children, Parents };
    using ComponentTest = bool (*)(const Component& component, const void* context);

    GameObject() = default;

    template <typename T>
    static bool Matches(const Component& component, const void*) {
        if constexpr (std::is_base_of_v<T, Component>) {
            (void)component;
            return true;
        } else {
            return CachedCast<const T>(&component) != nullptr;
        }
    }
    template <typename T>
    Ref<T> First(Scope scope, bool includeInactive) const {
        std::vector<Component*> found;
        Collect(scope, includeInactive, true, &Matches<T>, nullptr, found);
        return found.empty() ? Ref<T>() : Ref<T>(CachedCast<T>(found.front()));
    }
    template <typename T>
    std::vector<Ref<T>> Collected(Scope scope, bool includeInactive) const {
        std::vector<Component*> found;
        Collect(scope, includeInactive, false, &Matches<T>, nullptr, found);
        std::vector<Ref<T>> result;
        result.reserve(found.size());
        for (Component* component : found) {
            result.emplace_back(CachedCast<T>(component));
        }
        return result;
    }

    /// Pre-order over this subtree, skipping inactive objects unless `includeInactive`; `visit` returns
    /// false to stop the walk (then this returns false).
    template <typename F>
    bool WalkPreOrder(bool includeInactive, const F& visit) const;
    Component* FindComponent(ComponentTest test, const void* context) const;
    void Collect(Scope scope, bool includeInactive, bool firstOnly, ComponentTest test, const void* context,
                 std::vector<Component*>& found) const;
    GameObject* ParentObject() const noexcept;
    /// Puts a new transform of `type` in place of the plain one (see `AddComponent`).
    Ref<Component> ReplaceTransform(const TypeInfo& type);
    /// Recomputes `activeInHierarchy` here and below from the parent's value.
    void RefreshActiveInHierarchy(bool parentActive) noexcept;

    InlineVector<Component*, 3> components_;
    Transform* transform_ = nullptr;
    int32_t layer_ = 0;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    int32_t sceneHandle_ = 0;  // roots only: the scene whose root list holds this object
    int32_t rootSlot_ = -1;    // roots only: the object's place in that list (which has holes)
};

template <typename T>
Ref<T> Component::GetComponent() const {
    return get_gameObject()->template GetComponent<T>();
}
template <typename T>
std::vector<Ref<T>> Component::GetComponents() const {
    return get_gameObject()->template GetComponents<T>();
}
template <typename T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
    return get_gameObject()->template GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<Ref<T>> Component::GetComponentsInChildren(bool includeInactive) const {
    return get_gameObject()->template GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
Ref<T> Component::GetComponentInParent(bool includeInactive) const {
    return get_gameObject()->template GetComponentInParent<T>(includeInactive);
}
template <typename T>
std::vector<Ref<T>> Component::GetComponentsInParent(bool includeInactive) const {
    return get_gameObject()->template GetComponentsInParent<T>(includeInactive);
}

}  // namespace engine
