// GameObject: creation, tags and layers, activation, component lookups and AddComponent.
#include "engine/object/GameObject.h"

#include <algorithm>
#include <memory>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"

namespace engine {
namespace {

// Shared by the setter, the comparison and both searches, so a misspelt tag raises an error
// instead of quietly matching nothing.
void CheckTagDeclared(std::string_view tag) {
    if (!ProjectSettings::IsTagDeclared(tag)) {
        throw ArgumentError("Tag '" + std::string(tag) + "' is not declared in the project settings");
    }
}

// The ComponentTest for a type known only at run time; `context` must point to a TypeInfo.
// Subclasses match as well.
bool MatchesType(const Component& component, const void* context) {
    return component.GetType().IsA(*static_cast<const TypeInfo*>(context));
}

}  // namespace

// A false from `visit` passes up through every level and ends the whole walk. The child lists are
// iterated in place, so `visit` must not add, remove or reorder children.
template <typename F>
bool GameObject::WalkPreOrder(bool includeInactive, const F& visit) const {
    // Skips the entire subtree, since nothing below an inactive object is active in the hierarchy.
    // Returning true lets the walk go on with the next sibling.
    if (!includeInactive && !activeInHierarchy_) {
        return true;
    }
    if (!visit(*this)) {
        return false;
    }
    for (const Transform* child : transform_->children_) {
        if (!child->gameObject_->WalkPreOrder(includeInactive, visit)) {
            return false;
        }
    }
    return true;
}

Ref<GameObject> GameObject::Create(std::string name) {
    return Create(std::move(name), SceneList::get_activeScene());
}

Ref<GameObject> GameObject::Create(std::string name, Scene scene) {
    return Create(std::move(name), scene, Transform::StaticType());
}

Ref<GameObject> GameObject::Create(std::string name, Scene scene, const TypeInfo& transformType) {
    // Checked before anything is created, so a bad type leaves nothing behind; it also makes the
    // cast to Transform below valid.
    if (!transformType.IsA(Transform::StaticType()) || !transformType.get_canCreate()) {
        throw ArgumentError("GameObject::Create: '" + transformType.get_name() +
                            "' is not a creatable transform type");
    }
    if (!scene.get_isLoaded() && !SceneList::IsDormant(scene)) {
        throw ArgumentError("GameObject::Create: the scene '" + scene.get_name() + "' is not loaded");
    }
    // The raw pointer is kept because ownership moves to the ObjectTable a few lines down.
    std::unique_ptr<GameObject> owned(new GameObject());
    GameObject* object = owned.get();
    object->set_name(std::move(name));
    ObjectTable::Add(std::move(owned));

    // The Transform is attached by hand because AppendComponent refuses transform types. It goes
    // in first, and ReplaceTransform relies on finding it at the front of `components_`.
    std::unique_ptr<Object> transform = transformType.CreateInstance();
    auto* raw = static_cast<Transform*>(transform.get());
    raw->gameObject_ = object;
    ObjectTable::Add(std::move(transform));
    object->transform_ = raw;
    object->components_.push_back(raw);

    // Comes last, so the object already has its name and Transform when it joins the scene's
    // roots.
    SceneList::AddRoot(scene.get_handle(), *object);
    return Ref<GameObject>(object);
}

Ref<Transform> GameObject::get_transform() const {
    return Ref<Transform>(transform_);
}

// The bound comes from kLayerCount but the message spells out 0..31, so the two have to change
// together. LayerChanged runs even when the value stays the same.
void GameObject::set_layer(int32_t value) {
    if (value < 0 || value >= ProjectSettings::kLayerCount) {
        throw ArgumentOutOfRangeError("GameObject::set_layer: layer " + NumberText::Format(value) +
                                      " is outside 0..31");
    }
    layer_ = value;
    transform_->LayerChanged();
}

namespace {
// One count for all game objects. It moves only when set_tag really changes a tag; a new object
// starts as "Untagged" without counting.
uint64_t tagChanges = 0;
}  // namespace

void GameObject::set_tag(std::string_view value) {
    CheckTagDeclared(value);
    if (tag_ != value) {
        tag_ = std::string(value);
        ++tagChanges;
    }
}

uint64_t GameObject::get_tagChangeCount() noexcept {
    return tagChanges;
}

bool GameObject::CompareTag(std::string_view tag) const {
    CheckTagDeclared(tag);
    return tag_ == tag;
}

// Updates the flags of the whole subtree first and only then tells Lifecycle, so callbacks see the
// new state. Under an inactive parent only `activeSelf_` changes: the object is inactive in the
// hierarchy before and after, and neither Lifecycle call is made.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) {
        return;
    }
    // Must be read before the refresh overwrites it; comparing old and new is what picks the
    // Lifecycle call.
    const bool wasActive = activeInHierarchy_;
    activeSelf_ = value;
    const GameObject* parent = ParentObject();
    RefreshActiveInHierarchy(parent == nullptr || parent->activeInHierarchy_);
    if (wasActive && !activeInHierarchy_) {
        Lifecycle::LeftActiveHierarchy(*this);
    } else if (!wasActive && activeInHierarchy_) {
        Lifecycle::EnteredActiveHierarchy(*this);
    }
}

// `sceneHandle_` is meaningful on roots only, so the walk climbs to the topmost parent before
// reading it.
Scene GameObject::get_scene() const {
    const GameObject* root = this;
    while (const GameObject* parent = root->ParentObject()) {
        root = parent;
    }
    return SceneList::SceneOf(root->sceneHandle_);
}

Ref<Component> GameObject::GetComponent(const TypeInfo& type) const {
    return Ref<Component>(FindComponent(&MatchesType, &type));
}

namespace {

// Raises unless a component of `type` may be added. `transform` is the object's current Transform
// when a subclass may replace it, or null to refuse every transform type. With a plain Transform
// one subclass passes; after that the current type is no longer the plain one and a second is
// refused.
void CheckAddable(const TypeInfo& type, const std::string& objectName, const Transform* transform) {
    if (!type.IsA(Component::StaticType())) {
        throw ArgumentError("GameObject::AddComponent: '" + type.get_name() + "' is not a component type");
    }
    // A transform subclass may take the place of the plain Transform, once.
    if (type.IsA(Transform::StaticType()) && (transform == nullptr || &type == &Transform::StaticType() ||
                                              &transform->GetType() != &Transform::StaticType())) {
        throw ArgumentError("GameObject::AddComponent: '" + objectName + "' already has its Transform");
    }
    if (!type.get_canCreate()) {
        throw ArgumentError("GameObject::AddComponent: '" + type.get_name() + "' cannot be created");
    }
}

}  // namespace

Ref<Component> GameObject::AddComponent(const TypeInfo& type) {
    CheckAddable(type, get_name(), transform_);
    if (type.IsA(Transform::StaticType())) {
        return ReplaceTransform(type);
    }
    // Adding a required component can run its Awake, which may destroy this object. The handle
    // shows that, and the function then returns null without touching members again.
    const Ref<GameObject> self(this);
    // Required components bring in their own requirements first: if A requires B and B requires C,
    // the order becomes C, B, A. An existing component of a subclass satisfies a requirement.
    for (const TypeInfo* required : type.GetRequiredComponents()) {
        if (!GetComponent(*required)) {
            AddComponent(*required);
            if (!self) {
                return Ref<Component>();
            }
        }
    }
    return AppendComponent(type);
}

// The null passed to CheckAddable rules out every transform type here. The component gets its
// owner, its table entry and its place in the list before ComponentAdded, because that call may
// run code that looks it up.
Ref<Component> GameObject::AppendComponent(const TypeInfo& type) {
    CheckAddable(type, get_name(), nullptr);
    std::unique_ptr<Object> owned = type.CreateInstance();
    auto* component = static_cast<Component*>(owned.get());
    component->gameObject_ = this;
    ObjectTable::Add(std::move(owned));
    components_.push_back(component);
    Lifecycle::ComponentAdded(*component);
    return Ref<Component>(component);
}

// Moves the tree links, local pose and listeners to the new transform, then swaps it in and kills
// the old one. CheckAddable has already made sure that the current transform is a plain one.
Ref<Component> GameObject::ReplaceTransform(const TypeInfo& type) {
    std::unique_ptr<Object> owned = type.CreateInstance();
    auto* fresh = static_cast<Transform*>(owned.get());
    Transform* old = transform_;
    fresh->gameObject_ = this;
    fresh->parent_ = old->parent_;
    fresh->children_ = std::move(old->children_);
    // A moved-from container need not be empty; clearing it ensures the old transform no longer
    // lists the children when it is killed.
    old->children_.clear();
    for (Transform* child : fresh->children_) {
        child->parent_ = fresh;
    }
    if (fresh->parent_ != nullptr) {
        // Swapped in place so that the object keeps its sibling index; removing and appending
        // would move it to the end.
        std::replace(fresh->parent_->children_.begin(), fresh->parent_->children_.end(), old, fresh);
    }
    fresh->localPosition_ = old->localPosition_;
    fresh->localRotation_ = old->localRotation_;
    fresh->localScale_ = old->localScale_;
    fresh->listeners_.TakeFrom(old->listeners_);
    fresh->listenedBelow_ = old->listenedBelow_;
    old->listenedBelow_ = 0;
    old->parent_ = nullptr;
    ObjectTable::Add(std::move(owned));
    // Both the pointer and the front entry are switched before the kill, so the object never
    // refers to a dead transform.
    transform_ = fresh;
    components_.front() = fresh;
    ObjectTable::Kill(*old);
    fresh->LocalPositionWritten();
    Lifecycle::ComponentAdded(*fresh);
    return Ref<Component>(fresh);
}

Ref<Component> GameObject::GetComponentAtIndex(int32_t index) const {
    // The check takes the signed value, so -1 is refused before the cast could turn it into a huge
    // index.
    CheckIndex(index, static_cast<long long>(components_.size()));
    return Ref<Component>(components_[static_cast<size_t>(index)]);
}

Ref<GameObject> GameObject::FindWithTag(std::string_view tag) {
    CheckTagDeclared(tag);
    std::vector<Scene> scenes = SceneList::get_loadedScenes();
    // The scene kept across loads is searched last, so a match in a loaded scene wins.
    scenes.push_back(SceneList::get_dontDestroyOnLoadScene());
    for (const Scene& scene : scenes) {
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            Ref<GameObject> match;
            root->WalkPreOrder(false, [&](const GameObject& object) {
                if (object.tag_ == tag) {
                    match = Ref<GameObject>(const_cast<GameObject*>(&object));
                }
                // Stops the walk at the first match. That ends the current root only, hence the
                // separate check before going on to the next root.
                return !match;
            });
            if (match) {
                return match;
            }
        }
    }
    return Ref<GameObject>();
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    CheckTagDeclared(tag);
    std::vector<Ref<GameObject>> found;
    std::vector<Scene> scenes = SceneList::get_loadedScenes();
    scenes.push_back(SceneList::get_dontDestroyOnLoadScene());
    for (const Scene& scene : scenes) {
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            root->WalkPreOrder(false, [&](const GameObject& object) {
                if (object.tag_ == tag) {
                    found.emplace_back(const_cast<GameObject*>(&object));
                }
                return true;
            });
        }
    }
    return found;
}

// Returns the first match in component order, whether or not the object is active. Taking a
// function pointer lets the typed and run-time lookups share this loop.
Component* GameObject::FindComponent(ComponentTest test, const void* context) const {
    for (Component* component : components_) {
        if (test(*component, context)) {
            return component;
        }
    }
    return nullptr;
}

// Appends matches to `found` without clearing it. `take` returns false only after a match with
// `firstOnly`, which ends the walk in both the child and the parent scope. For Scope::Self
// `includeInactive` has no effect.
void GameObject::Collect(Scope scope, bool includeInactive, bool firstOnly, ComponentTest test,
                         const void* context, std::vector<Component*>& found) const {
    auto take = [&](const GameObject& object) {
        for (Component* component : object.components_) {
            if (test(*component, context)) {
                found.push_back(component);
                if (firstOnly) {
                    return false;
                }
            }
        }
        return true;
    };
    switch (scope) {
        case Scope::Self:
            take(*this);
            return;
        case Scope::Children:
            WalkPreOrder(includeInactive, take);
            return;
        case Scope::Parents:
            for (const GameObject* object = this; object != nullptr; object = object->ParentObject()) {
                // An inactive object is skipped but the climb goes on, unlike the child walk,
                // which drops the subtree. If the parent is switched off and the grandparent is
                // active, only the grandparent and those above are searched.
                if ((includeInactive || object->activeInHierarchy_) && !take(*object)) {
                    return;
                }
            }
            return;
    }
}

GameObject* GameObject::ParentObject() const noexcept {
    return transform_->parent_ != nullptr ? transform_->parent_->gameObject_ : nullptr;
}

// Goes through the whole subtree, passing each result down as the parent's value. A child with its
// own flag off stays inactive, and so does all below it, even when this object becomes active.
void GameObject::RefreshActiveInHierarchy(bool parentActive) noexcept {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (Transform* child : transform_->children_) {
        child->gameObject_->RefreshActiveInHierarchy(activeInHierarchy_);
    }
}

}  // namespace engine
