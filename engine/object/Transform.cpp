// Transform: parenting, sibling order, path lookup.
#include "engine/object/Transform.h"

#include <algorithm>

#include "engine/base/Exception.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Scene.h"

namespace engine {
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
    (void)worldPositionStays;
    Transform* newParent = parent.Get();
    if (newParent == parent_) {
        return;
    }
    for (const Transform* ancestor = newParent; ancestor != nullptr; ancestor = ancestor->parent_) {
        if (ancestor == this) {
            throw ArgumentError("Transform::SetParent: '" + get_name() +
                                "' cannot be parented under itself or its descendant '" +
                                newParent->get_name() + "'");
        }
    }
    GameObject& object = *gameObject_;
    const bool wasActive = object.activeInHierarchy_;
    const int32_t sceneHandle = RootOf(this)->gameObject_->sceneHandle_;

    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else {
        SceneList::RemoveRoot(object);
    }
    parent_ = newParent;
    if (newParent != nullptr) {
        newParent->children_.push_back(this);
    } else {
        SceneList::AddRoot(sceneHandle, object);
    }

    object.RefreshActiveInHierarchy(newParent == nullptr || newParent->gameObject_->activeInHierarchy_);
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

int32_t Transform::GetSiblingIndex() const {
    if (parent_ != nullptr) {
        const auto& siblings = parent_->children_;
        return static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    }
    const auto& roots = SceneList::Roots(gameObject_->sceneHandle_);
    return static_cast<int32_t>(std::find(roots.begin(), roots.end(), gameObject_) - roots.begin());
}

void Transform::SetSiblingIndex(int32_t index) {
    auto move = [index](auto& list, auto* item) {
        auto found = std::find(list.begin(), list.end(), item);
        list.erase(found);
        const int32_t last = static_cast<int32_t>(list.size());
        const int32_t clamped = std::clamp(index, 0, last);
        list.insert(list.begin() + clamped, item);
    };
    if (parent_ != nullptr) {
        move(parent_->children_, this);
    } else {
        move(SceneList::Roots(gameObject_->sceneHandle_), gameObject_);
    }
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(INT32_MAX);
}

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

}  // namespace engine
