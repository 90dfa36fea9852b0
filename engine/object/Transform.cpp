// Transform: parenting, sibling order, path lookup.
#include "engine/object/Transform.h"

#include <algorithm>

#include "engine/base/Exception.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Scene.h"

namespace engine {
// Maintains the tree of transforms and converts between local and world space. Only the local pose
// is stored; world values are worked out on each read by going up the parents, and world setters
// convert back through the parent. A transform without a parent has its place in SceneList's root
// list instead of a children list, so parenting and sibling moves work on one or the other. Each
// transform also counts the listened-to transforms in its subtree, which has to be carried along
// whenever a branch moves.
const Transform* Transform::RootOf(const Transform* transform) noexcept {
    while (transform->parent_ != nullptr) {
        transform = transform->parent_;
    }
    return transform;
}

Ref<Transform> Transform::get_parent() const {
    return Ref<Transform>(parent_);
}

void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays) {
    Transform* newParent = parent.Get();
    // Also covers a root being given no parent again, so it keeps its place among the roots.
    if (newParent == parent_) {
        return;
    }
    // Starts at the new parent itself, so parenting under oneself is caught too. It runs before
    // any change, so a throw leaves the tree as it was.
    for (const Transform* ancestor = newParent; ancestor != nullptr; ancestor = ancestor->parent_) {
        if (ancestor == this) {
            throw ArgumentError("Transform::SetParent: '" + get_name() +
                                "' cannot be parented under itself or its descendant '" +
                                newParent->get_name() + "'");
        }
    }
    GameObject& object = *gameObject_;
    const bool wasActive = object.activeInHierarchy_;
    // Must be read before unlinking: RemoveRoot zeroes the handle, and a detached child would be
    // its own root and no longer lead to the scene.
    const int32_t sceneHandle = RootOf(this)->gameObject_->sceneHandle_;
    // The world pose is taken while the old parent is still linked, as these getters go up through
    // parent_.
    const Vector3 worldPosition = get_position();
    const Quaternion worldRotation = get_rotation();
    const Vector3 worldScale = get_lossyScale();

    if (parent_ != nullptr) {
        DetachFromParent();
    } else {
        SceneList::RemoveRoot(object);
    }
    parent_ = newParent;
    if (newParent != nullptr) {
        newParent->children_.push_back(this);
        SceneList::OrderChanged();
        // The whole branch's count moves at once: with two listened-to transforms in it, the old
        // ancestors lost 2 and the new ones gain 2.
        if (listenedBelow_ != 0) {
            newParent->CountListened(listenedBelow_);
        }
    } else {
        // A former child becomes the last root of the scene it was already in.
        SceneList::AddRoot(sceneHandle, object);
    }
    // These setters convert through parent_, so they must follow the relinking. Without this step
    // the local values stay and the object moves in the world.
    if (worldPositionStays) {
        set_position(worldPosition);
        set_rotation(worldRotation);
        const Vector3 parentScale = newParent != nullptr ? newParent->get_lossyScale() : Vector3::one;
        // A zero parent scale cannot be undone; that axis keeps its local scale.
        const auto keep = [](float world, float parentAxis, float local) {
            return parentAxis != 0.0f ? world / parentAxis : local;
        };
        // World scale 6 under a parent scale of 2 gives local scale 3. The field is written
        // directly, so the notification below is what reports it.
        localScale_ = Vector3(keep(worldScale.x, parentScale.x, localScale_.x),
                              keep(worldScale.y, parentScale.y, localScale_.y),
                              keep(worldScale.z, parentScale.z, localScale_.z));
    }
    // Needed even when no local value was written, since a new parent alone changes the world
    // pose.
    WorldPoseChanged();
    ParentChanged();

    // A root has no parent that could switch it off, so it counts as having an active one.
    object.RefreshActiveInHierarchy(newParent == nullptr || newParent->gameObject_->activeInHierarchy_);
    // Compares the state before and after, so Lifecycle hears only of a real change, and only once
    // links, pose and active state are up to date.
    if (wasActive && !object.activeInHierarchy_) {
        Lifecycle::LeftActiveHierarchy(object);
    } else if (!wasActive && object.activeInHierarchy_) {
        Lifecycle::EnteredActiveHierarchy(object);
    }
}

Ref<Transform> Transform::GetChild(int32_t index) const {
    CheckIndex(index, static_cast<long long>(children_.size()));
    return Ref<Transform>(children_[static_cast<size_t>(index)]);
}

// Takes one name per level, following the first child that matches without going back to a later
// sibling of the same name. Example: "Arm/Hand" looks for "Arm" among the children, then for
// "Hand" below it. An empty step matches only a child with an empty name.
Ref<Transform> Transform::Find(std::string_view path) const {
    const Transform* current = this;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view step =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->gameObject_->get_name() == step) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return Ref<Transform>();
        }
        current = next;
        if (slash == std::string_view::npos) {
            return Ref<Transform>(const_cast<Transform*>(current));
        }
        start = slash + 1;
    }
}

// Searches the parent's list, so the cost grows with the number of siblings.
int32_t Transform::GetSiblingIndex() const {
    if (parent_ != nullptr) {
        const auto& siblings = parent_->children_;
        return static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    }
    return SceneList::RootIndexOf(*gameObject_);
}

void Transform::SetSiblingIndex(int32_t index) {
    if (parent_ == nullptr) {
        SceneList::MoveRoot(*gameObject_, index);
        return;
    }
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // The index counts positions after removal: moving A to 2 in A, B, C, D gives B, C, A, D.
    // Negative values go to the front.
    const int32_t clamped = std::clamp(index, 0, static_cast<int32_t>(list.size()));
    list.insert(list.begin() + clamped, this);
    SceneList::OrderChanged();
}

void Transform::SetAsLastSibling() {
    // Relies on the clamping in SetSiblingIndex, for roots and children alike.
    SetSiblingIndex(INT32_MAX);
}

// The walk starts at this transform, so it counts as a child of itself; a null parent gives false.
bool Transform::IsChildOf(Ref<Transform> parent) const {
    const Transform* target = parent.Get();
    if (target == nullptr) {
        return false;
    }
    for (const Transform* current = this; current != nullptr; current = current->parent_) {
        if (current == target) {
            return true;
        }
    }
    return false;
}

Ref<Transform> Transform::get_root() const {
    return Ref<Transform>(const_cast<Transform*>(RootOf(this)));
}

Matrix4x4 Transform::get_localToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    // The parent stands on the left, so a point goes through the local matrix first and then
    // through each ancestor in turn.
    return parent_ != nullptr ? parent_->get_localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::get_worldToLocalMatrix() const {
    return get_localToWorldMatrix().get_inverse();
}

Vector3 Transform::get_position() const {
    // Column 3 of the matrix holds the translation.
    const Vector4 translation = get_localToWorldMatrix().GetColumn(3);
    return Vector3(translation.x, translation.y, translation.z);
}

void Transform::set_position(const Vector3& value) {
    // Under an unrotated, unscaled parent at (10, 0, 0), world position (12, 0, 0) is stored as
    // (2, 0, 0).
    localPosition_ = parent_ != nullptr ? parent_->get_worldToLocalMatrix().MultiplyPoint3x4(value) : value;
    WorldPoseChanged();
    LocalPositionWritten();
}

Quaternion Transform::get_rotation() const {
    return parent_ != nullptr ? parent_->get_rotation() * localRotation_ : localRotation_;
}

void Transform::set_rotation(const Quaternion& value) {
    // World rotation is parent times local, so the parent's inverse on the left leaves the local
    // part.
    localRotation_ = parent_ != nullptr ? Quaternion::Inverse(parent_->get_rotation()) * value : value;
    WorldPoseChanged();
}

Vector3 Transform::get_eulerAngles() const {
    return get_rotation().get_eulerAngles();
}

void Transform::set_eulerAngles(const Vector3& value) {
    set_rotation(Quaternion::Euler(value));
}

Vector3 Transform::get_localEulerAngles() const noexcept {
    return localRotation_.get_eulerAngles();
}

void Transform::set_localEulerAngles(const Vector3& value) noexcept {
    localRotation_ = Quaternion::Euler(value);
    WorldPoseChanged();
}

Vector3 Transform::get_lossyScale() const {
    // Multiplies axis by axis and ignores rotation, so under rotated parents with uneven scale it
    // only approximates the true world scale.
    return parent_ != nullptr ? Vector3::Scale(parent_->get_lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::get_up() const {
    return get_rotation() * Vector3::up;
}

void Transform::set_up(const Vector3& value) {
    // Replaces the whole rotation with one derived from the up axis alone; any earlier turn about
    // that axis is lost.
    set_rotation(Quaternion::FromToRotation(Vector3::up, value));
}

Vector3 Transform::get_right() const {
    return get_rotation() * Vector3::right;
}

void Transform::set_right(const Vector3& value) {
    set_rotation(Quaternion::FromToRotation(Vector3::right, value));
}

Vector3 Transform::get_forward() const {
    return get_rotation() * Vector3::forward;
}

void Transform::set_forward(const Vector3& value) {
    set_rotation(Quaternion::LookRotation(value));
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return get_localToWorldMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return get_worldToLocalMatrix().MultiplyPoint3x4(point);
}

// Uses rotation only, so scale and position have no effect; TransformVector applies scale as well.
Vector3 Transform::TransformDirection(const Vector3& direction) const {
    return get_rotation() * direction;
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(get_rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    return get_localToWorldMatrix().MultiplyVector(vector);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    // Turns the offset from the pivot, then adds the pivot back: half a turn about the up axis
    // through the origin takes (2, 0, 0) to (-2, 0, 0).
    set_position(point + turn * (get_position() - point));
    set_rotation(turn * get_rotation());
}

// Only the pointer is kept, so a listener must be removed before it is destroyed. One added twice
// is called twice and needs two removals.
void Transform::AddListener(TransformListener& listener) {
    // Counts transforms that have listeners, not the listeners themselves, so only the first one
    // added and the last one removed change the count.
    if (listeners_.empty()) {
        CountListened(1);
    }
    listeners_.push_back(&listener);
}

void Transform::RemoveListener(TransformListener& listener) noexcept {
    const auto found = std::find(listeners_.begin(), listeners_.end(), &listener);
    if (found == listeners_.end()) {
        return;
    }
    listeners_.erase(found);
    if (listeners_.empty()) {
        CountListened(-1);
    }
}

void Transform::NotifyListeners() noexcept {
    // The loop runs over the live list, so a callback must not add or remove listeners on this
    // transform.
    for (TransformListener* listener : listeners_) {
        listener->OnWorldPoseChanged();
    }
    for (Transform* child : children_) {
        child->WorldPoseChanged();
    }
}

void Transform::LayerChanged() noexcept {
    for (TransformListener* listener : listeners_) {
        listener->OnLayerChanged();
    }
}

void Transform::CountListened(int32_t count) noexcept {
    // Includes this transform itself, so listenedBelow_ covers the whole subtree with its top.
    for (Transform* transform = this; transform != nullptr; transform = transform->parent_) {
        transform->listenedBelow_ += count;
    }
}

// Leaves the transform in neither a children list nor a root list; the caller must link it again,
// as SetParent does.
void Transform::DetachFromParent() noexcept {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    SceneList::OrderChanged();
    if (listenedBelow_ != 0) {
        // Has to happen while parent_ is still set, since the old ancestors are reached through
        // it.
        parent_->CountListened(-listenedBelow_);
    }
    parent_ = nullptr;
}

}  // namespace engine
