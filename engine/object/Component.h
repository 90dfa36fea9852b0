// Component: a part of a game object; the lifecycle callbacks every component can receive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class GameObject;
class Transform;

/// Attached to exactly one game object for its whole life; made by `AddComponent`.
class Component : public Object {
    ENGINE_TYPE(Component, Object, "Engine.Component")

public:
    /// The owning game object (dead once the component is destroyed).
    Ref<GameObject> get_gameObject() const;
    /// The owning game object's transform.
    Ref<Transform> get_transform() const;
    /// The game object's name (setting renames the game object).
    const std::string& get_name() const override;
    void set_name(std::string value) override;
    /// The game object's tag; see `GameObject::set_tag`.
    const std::string& get_tag() const;
    void set_tag(std::string_view value);
    bool CompareTag(std::string_view tag) const;

    /// Forwards to the game object's lookups.
    template <typename T>
    Ref<T> GetComponent() const;
    template <typename T>
    std::vector<Ref<T>> GetComponents() const;
    template <typename T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    Ref<T> GetComponentInParent(bool includeInactive = false) const;
    template <typename T>
    std::vector<Ref<T>> GetComponentsInParent(bool includeInactive = false) const;

    /// Lifecycle callbacks (see `Lifecycle`): each runs inside a catch boundary.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// True once `Awake` was called (also when it threw).
    bool get_awakeCalled() const noexcept { return awakeCalled_; }
    /// True between `OnEnable` and the next `OnDisable`.
    bool get_isLive() const noexcept { return live_; }

protected:
    Component() = default;
    /// Whether the component counts as enabled for `OnEnable`/`OnDisable` (always, unless a Behaviour).
    virtual bool IsEnabledSelf() const noexcept { return true; }
    /// Engine components that keep state across a deactivation (animators, audio sources) drop it here:
    /// called on every awake component, enabled or not, whose object leaves the active hierarchy, after
    /// its `OnDisable`; a catch boundary. Not called on destruction.
    virtual void OnLeftActiveHierarchy() {}

private:
    friend class GameObject;
    friend class Transform;
    friend class Lifecycle;

    GameObject* gameObject_ = nullptr;
    bool awakeCalled_ = false;
    bool live_ = false;
    bool destroying_ = false;
};

}  // namespace engine

#include "engine/object/GameObject.h"
