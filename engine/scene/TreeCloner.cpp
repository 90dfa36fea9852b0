// Copying game-object trees.
#include "engine/scene/TreeCloner.h"

#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Transform.h"
#include "engine/scene/PoseFormat.h"

namespace engine {
namespace {

// Copies a tree in two passes over one parent-first list. The first pass creates each object,
// places it under its copied parent, sets pose, flags and components, and records every original
// id with its copy's id in the caller's table. The second copies serialized fields through that
// table, and starts only when the table is complete, since a field may refer to an object later in
// the list. The pairs carry each original and its copy from one pass to the next.
struct Pair {
    GameObject* original;
    Ref<GameObject> copy;
};

// Appends parents before their children: A with children B and C, and D under B, gives A, B, D, C.
// Clone needs this order to find a parent's copy in the table.
void Collect(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    const Ref<Transform> transform = object.get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i) {
        Collect(*transform->GetChild(i)->get_gameObject(), out);
    }
}

}  // namespace

Ref<GameObject> TreeCloner::Clone(GameObject& original, Transform* parent, Scene scene,
                                  FieldCloner::RemapTable& table) {
    ActivationSuspension suspension;
    std::vector<GameObject*> originals;
    // Listed before any copy exists, so a `parent` inside the original tree doesn't make the walk
    // reach the copies.
    Collect(original, originals);
    std::vector<Pair> pairs;
    pairs.reserve(originals.size());
    Ref<GameObject> root;
    try {
        for (GameObject* source : originals) {
            const Ref<Transform> from = source->get_transform();
            const PoseFormat* pose = PoseFormats::FindByType(from->GetType());
            const Ref<GameObject> copy = GameObject::Create(source->get_name(), scene, from->GetType());
            const Ref<Transform> to = copy->get_transform();
            if (!root) {
                root = copy;
                if (parent != nullptr) {
                    to->SetParent(Ref<Transform>(parent), false);
                }
            } else {
                const Ref<Object> copiedParent(table.at(from->get_parent().get_id()));
                to->SetParent(copiedParent.Cast<Transform>(), false);
            }
            // The local pose is written after parenting, so it overrides whatever SetParent left
            // there.
            to->set_localPosition(from->get_localPosition());
            to->set_localRotation(from->get_localRotation());
            to->set_localScale(from->get_localScale());
            if (pose != nullptr && pose->copy) {
                pose->copy(*from, *to);
            }
            copy->set_layer(source->get_layer());
            copy->set_tag(source->get_tag());
            copy->SetActive(source->get_activeSelf());
            table[source->GetObjectId()] = copy.get_id();
            table[from.get_id()] = to.get_id();
            // Starts at 1 because the transform came with Create and is mapped above. Appending in
            // source order lets the second pass match components by index.
            for (int32_t i = 1; i < source->get_componentCount(); ++i) {
                const Ref<Component> component = source->GetComponentAtIndex(i);
                const Ref<Component> added = copy->AppendComponent(component->GetType());
                if (const auto* behaviour = dynamic_cast<const Behaviour*>(component.Get())) {
                    added.Cast<Behaviour>()->set_enabled(behaviour->get_enabled());
                }
                table[component.get_id()] = added.get_id();
            }
            pairs.push_back({source, copy});
        }
        const FieldCloner cloner(table);
        for (const Pair& pair : pairs) {
            for (int32_t i = 1; i < pair.original->get_componentCount(); ++i) {
                cloner.CopyObject(*pair.original->GetComponentAtIndex(i), *pair.copy->GetComponentAtIndex(i));
            }
        }
    } catch (...) {
        Object::DestroyImmediate(root);
        throw;
    }
    return root;
}

}  // namespace engine
