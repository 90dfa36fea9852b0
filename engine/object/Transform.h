// Transform: a game object's place in the tree and its pose relative to its parent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/object/Component.h"

namespace engine {

/// The first component of every game object: parent, ordered children and the local pose.
class Transform final : public Component {
    ENGINE_TYPE(Transform, Component, "Engine.Transform")

public:
    Transform() = default;

    /// The parent, null for a root.
    Ref<Transform> get_parent() const;
    /// `SetParent(value, true)`.
    void set_parent(Ref<Transform> value) { SetParent(value, true); }
    /// Appends this as the parent's last child (null or dead: the last root of this object's scene),
    /// shifting the old siblings after it. The current parent does nothing (the index stays). With
    /// `worldPositionStays` the world pose is kept, else the local one. Parenting under itself or a
    /// descendant raises `ArgumentError`. Activity changes run their callbacks.
    void SetParent(Ref<Transform> parent, bool worldPositionStays = true);

    int32_t get_childCount() const noexcept { return static_cast<int32_t>(children_.size()); }
    /// Child `index` in sibling order; raises `IndexOutOfRangeError`.
    Ref<Transform> GetChild(int32_t index) const;
    /// The descendant at a "/"-separated path of child names (first match per step); null if missing.
    Ref<Transform> Find(std::string_view path) const;
    /// Index among the parent's children, or among the scene's roots for a root.
    int32_t GetSiblingIndex() const;
    /// Moves to `index` among the siblings (clamped to the valid range).
    void SetSiblingIndex(int32_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// True when `parent` is this transform or one of its ancestors.
    bool IsChildOf(Ref<Transform> parent) const;
    /// The topmost ancestor (itself for a root).
    Ref<Transform> get_root() const;

private:
    friend class Object;
    friend class GameObject;
    friend class Lifecycle;

    static const Transform* RootOf(const Transform* transform) noexcept;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
