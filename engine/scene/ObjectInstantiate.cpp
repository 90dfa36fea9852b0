// Object::Instantiate: copies of game objects, components' objects and other objects.
#include "engine/base/Exception.h"
#include "engine/object/Component.h"
#include "engine/object/FieldCloner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Object.h"
#include "engine/object/Transform.h"
#include "engine/scene/TreeCloner.h"

namespace engine {

// Copies an object and returns the counterpart of what was passed in. For a component or a game
// object the game object is cloned through `TreeCloner`, posed and renamed, and only then
// activated; when a component was given, the remap table leads from its id to its copy. Other
// objects are created from their type and copied field by field. A null or destroyed source and a
// type that cannot be created raise `ArgumentError`.
Ref<Object> Object::InstantiateObject(const Ref<Object>& original, const Ref<Transform>& parent,
                                      bool worldPositionStays, const Vector3* position,
                                      const Quaternion* rotation) {
    Object* source = original.Get();
    if (source == nullptr) {
        throw ArgumentError("Object::Instantiate: the object to copy is null or destroyed");
    }
    auto* component = dynamic_cast<Component*>(source);
    auto* object =
        component != nullptr ? component->get_gameObject().Get() : dynamic_cast<GameObject*>(source);
    if (object == nullptr) {
        const TypeInfo& type = source->GetType();
        if (!type.get_canCreate()) {
            throw ArgumentError("Object::Instantiate: a '" + type.get_name() + "' cannot be copied");
        }
        std::unique_ptr<Object> owned = type.CreateInstance();
        Object* copy = owned.get();
        ObjectTable::Add(std::move(owned));
        const FieldCloner::RemapTable none;
        FieldCloner(none).CopyObject(*source, *copy);
        copy->set_name(source->get_name() + kCloneSuffix);
        return Ref<Object>(copy);
    }

    const Ref<Transform> from = object->get_transform();
    FieldCloner::RemapTable table;
    Ref<GameObject> copy;
    {
        ActivationSuspension building;
        copy = TreeCloner::Clone(*object, nullptr, SceneList::get_activeScene(), table);
        const Ref<Transform> to = copy->get_transform();
        // A given position needs a rotation too, as both pointers are read. Parenting comes first,
        // so the values set afterwards are world values under the new parent.
        if (position != nullptr) {
            if (parent) {
                to->SetParent(parent, false);
            }
            to->set_position(*position);
            to->set_rotation(*rotation);
        } else if (parent && !worldPositionStays) {
            to->SetParent(parent, false);
        } else {
            // The clone has no parent yet, so the source's world pose can be written as its local
            // pose; `SetParent` then keeps it in place.
            to->set_localPosition(from->get_position());
            to->set_localRotation(from->get_rotation());
            if (parent) {
                to->SetParent(parent, true);
            }
        }
        copy->set_name(object->get_name() + kCloneSuffix);
    }
    const Ref<GameObject> batch[] = {copy};
    Lifecycle::RunActivationBatch(batch);
    if (component != nullptr) {
        return Ref<Object>(table.at(component->GetObjectId()));
    }
    return copy;
}

}  // namespace engine
