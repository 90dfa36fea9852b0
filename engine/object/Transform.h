// Transform: a game object's place in the tree and its pose relative to its parent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/InlineVector.h"

namespace engine {

/// Told when the world pose of a transform it listens to may have changed: its own local pose, its
/// parent, or the pose of an ancestor; and when its game object's layer changed. Caches of what
/// queries read (physics shapes) listen, and refresh when next used. A listener must not change
/// transforms or objects from the call.
class TransformListener {
public:
    virtual void OnWorldPoseChanged() noexcept = 0;
    virtual void OnLayerChanged() noexcept {}

protected:
    ~TransformListener() = default;
};

/// The first component of every game object: parent, ordered children and the local pose. World values
/// come from one formula: the parent's local-to-world matrix times the local TRS; world rotation is the
/// parent's world rotation times the local one. Subclasses (the UI's `RectTransform`) replace the plain
/// transform of an object (`GameObject::AddComponent`) or are made with it (`GameObject::Create`).
class Transform : public Component {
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

    /// World position: the translation of `localToWorldMatrix`; setting keeps the parent.
    Vector3 get_position() const;
    void set_position(const Vector3& value);
    Vector3 get_localPosition() const noexcept { return localPosition_; }
    void set_localPosition(const Vector3& value) noexcept {
        localPosition_ = value;
        WorldPoseChanged();
        LocalPositionWritten();
    }
    /// World rotation (parent rotation times local rotation).
    Quaternion get_rotation() const;
    void set_rotation(const Quaternion& value);
    Quaternion get_localRotation() const noexcept { return localRotation_; }
    void set_localRotation(const Quaternion& value) noexcept {
        localRotation_ = value;
        WorldPoseChanged();
    }
    /// Euler degrees of the world and local rotations, each in [0, 360), exact at multiples of 90.
    Vector3 get_eulerAngles() const;
    void set_eulerAngles(const Vector3& value);
    Vector3 get_localEulerAngles() const noexcept;
    void set_localEulerAngles(const Vector3& value) noexcept;
    Vector3 get_localScale() const noexcept { return localScale_; }
    void set_localScale(const Vector3& value) noexcept {
        localScale_ = value;
        WorldPoseChanged();
    }
    /// The product of the local scales up the chain (exact without rotated non-uniform scales).
    Vector3 get_lossyScale() const;
    /// The rotated axes; setting `up`/`right` turns the shortest way from the world axis, `forward` looks
    /// along the value with the world up.
    Vector3 get_up() const;
    void set_up(const Vector3& value);
    Vector3 get_right() const;
    void set_right(const Vector3& value);
    Vector3 get_forward() const;
    void set_forward(const Vector3& value);
    Matrix4x4 get_localToWorldMatrix() const;
    Matrix4x4 get_worldToLocalMatrix() const;

    /// Local point to world (position, rotation and scale).
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    /// Direction to world by rotation only.
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    /// Vector to world by rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& vector) const;
    /// Turns by `angle` degrees about the world `axis` through the world `point` (position and rotation).
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);

    /// Tells `listener` from now on whenever this transform's world pose may have changed (after the
    /// change). The listener stays registered until removed; it must be removed before it dies.
    void AddListener(TransformListener& listener);
    /// Stops telling `listener`; nothing when it was not registered.
    void RemoveListener(TransformListener& listener) noexcept;

protected:
    /// Called after every write of the local position (directly, through the world position or a
    /// re-parent that keeps the world pose); subclasses that derive values from it refresh them.
    virtual void LocalPositionWritten() noexcept {}
    /// Called at the end of every change of parent.
    virtual void ParentChanged() noexcept {}

private:
    friend class Object;
    friend class GameObject;
    friend class Lifecycle;

    static const Transform* RootOf(const Transform* transform) noexcept;

    /// Tells the listeners of this subtree that their world poses may have changed.
    void WorldPoseChanged() noexcept {
        if (listenedBelow_ != 0) {
            NotifyListeners();
        }
    }
    void NotifyListeners() noexcept;
    /// Tells this transform's own listeners that the game object's layer changed.
    void LayerChanged() noexcept;
    /// Adds `count` to the listened transforms counted by this transform and its ancestors.
    void CountListened(int32_t count) noexcept;
    /// Unlinks this transform from its parent's children (it keeps its own subtree).
    void DetachFromParent() noexcept;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // Most transforms have at most one listener (their collider): it lives in the transform's own line.
    InlineVector<TransformListener*, 1> listeners_;
    // Transforms of this subtree (this one included) with listeners: changes elsewhere tell no one.
    int32_t listenedBelow_ = 0;
    Vector3 localPosition_;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
};

}  // namespace engine
