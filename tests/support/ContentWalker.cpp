// Walking scene and prefab files by their JSON.
#include "tests/support/ContentWalker.h"

#include <exception>

#include "engine/object/FieldPath.h"
#include "engine/object/GameObject.h"
#include "engine/object/JsonFieldReader.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/PoseFormat.h"

namespace testkit {
namespace {

using Json = engine::ContentDocument::Json;

// Visits the parts of a scene, prefab or controller file by its JSON and hands each to the
// callbacks onObject, onComponent and onValue, with the JSON pointer where it stands. Walk picks
// the entry point by document kind, WalkObject recurses through children, and WalkValue descends
// into lists and records. Entries of the wrong shape or of unregistered types are skipped
// silently, so callbacks see only what resolved. Prefab instances are resolved through
// AssetDatabase, so the project must be applied before walking. The sites hold pointers to locals
// and to the document, so a callback must not keep them.
const engine::TypeInfo* ComponentType(const Json& component) {
    if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) {
        return nullptr;
    }
    const engine::TypeInfo* type = engine::TypeRegistry::Find(component["type"].get<std::string>());
    return type != nullptr && type->IsA(engine::Component::StaticType()) ? type : nullptr;
}

// The component types of the prefab root at `path`, the transform first (empty when it does not load).
std::vector<const engine::TypeInfo*> PrefabRootTypes(const std::string& path) {
    std::vector<const engine::TypeInfo*> types;
    try {
        // Loads the real prefab, because an instance's JSON does not list the components its root
        // already has. A failed load is swallowed, so the walk goes on with the instance's added
        // components alone.
        const engine::Ref<engine::GameObject> root =
            engine::AssetDatabase::LoadOrThrow(path, "", engine::GameObject::StaticType())
                .Cast<engine::GameObject>();
        for (int32_t i = 0; i < root->get_componentCount(); ++i) {
            types.push_back(&root->GetComponentAtIndex(i)->GetType());
        }
    } catch (const std::exception&) {
    }
    return types;
}

}  // namespace

// A document of another kind, or a scene without an "objects" array, produces no callbacks.
void ContentWalker::Walk(const engine::ContentDocument& document) const {
    const Json& root = document.get_root();
    const std::string kind = document.PeekKind();
    if (kind == "scene" && root.contains("objects") && root["objects"].is_array()) {
        for (size_t i = 0; i < root["objects"].size(); ++i) {
            WalkObject(root["objects"][i], engine::JsonPointerChild("/objects", i));
        }
    } else if (kind == "prefab" && root.contains("root")) {
        WalkObject(root["root"], "/root");
    } else if (kind == "controller") {
        WalkBehaviours(root);
    }
}

// Only onValue is called from here. Behaviour types need only be registered; they are not checked
// to be components as ComponentType does.
void ContentWalker::WalkBehaviours(const Json& root) const {
    if (!root.contains("layers") || !root["layers"].is_array()) {
        return;
    }
    for (size_t l = 0; l < root["layers"].size(); ++l) {
        const Json& layer = root["layers"][l];
        if (!layer.is_object() || !layer.contains("states") || !layer["states"].is_array()) {
            continue;
        }
        const std::string statesAt =
            engine::JsonPointerChild(engine::JsonPointerChild("/layers", l), "states");
        for (size_t s = 0; s < layer["states"].size(); ++s) {
            const Json& state = layer["states"][s];
            if (!state.is_object() || !state.contains("behaviours") || !state["behaviours"].is_array()) {
                continue;
            }
            const std::string behavioursAt =
                engine::JsonPointerChild(engine::JsonPointerChild(statesAt, s), "behaviours");
            for (size_t b = 0; b < state["behaviours"].size(); ++b) {
                const Json& behaviour = state["behaviours"][b];
                if (!behaviour.is_object() || !behaviour.contains("type") || !behaviour["type"].is_string() ||
                    !behaviour.contains("fields") || !behaviour["fields"].is_object()) {
                    continue;
                }
                const engine::TypeInfo* type =
                    engine::TypeRegistry::Find(behaviour["type"].get<std::string>());
                if (type == nullptr) {
                    continue;
                }
                const std::string fieldsAt =
                    engine::JsonPointerChild(engine::JsonPointerChild(behavioursAt, b), "fields");
                for (const auto& [name, value] : behaviour["fields"].items()) {
                    const engine::FieldInfo* field = type->FindField(name);
                    if (field != nullptr && !field->get_runtimeOnly()) {
                        // State behaviours belong to no scene object, so the site's object is null
                        // and onValue must allow for that. A pointer reads like
                        // /layers/0/states/2/behaviours/1/fields/message.
                        WalkValue(ValueSite{nullptr, engine::JsonPointerChild(fieldsAt, name), type, field,
                                            &field->get_type(), &value});
                    }
                }
            }
        }
    }
}

// Callbacks run from parent to child: the object, then each component followed by its values, then
// overrides, then children.
void ContentWalker::WalkObject(const Json& json, const std::string& pointer) const {
    if (!json.is_object()) {
        return;
    }
    ObjectSite object;
    object.pointer = pointer;
    object.json = &json;
    // Only a layer written on this object is recorded; for a prefab instance, the prefab's own
    // layer is not looked up.
    if (json.contains("layer") && json["layer"].is_string()) {
        object.layerName = json["layer"].get<std::string>();
    }
    const char* componentsKey = "components";
    if (json.contains("prefab") && json["prefab"].is_string()) {
        object.prefab = json["prefab"].get<std::string>();
        object.componentTypes = PrefabRootTypes(object.prefab);
        // An instance lists its extra components under "addComponents", and a "components" key on
        // it is not read. A root with two components plus one added gives three types.
        componentsKey = "addComponents";
    } else {
        const engine::PoseFormat* pose = engine::PoseFormats::FindIn(json);
        // The transform is not among the listed components; the pose found in the object's JSON
        // decides its type, with the plain Transform as the fallback.
        object.componentTypes.push_back(pose != nullptr ? pose->transformType
                                                        : &engine::Transform::StaticType());
    }
    const Json* components =
        json.contains(componentsKey) && json[componentsKey].is_array() ? &json[componentsKey] : nullptr;
    // All types are gathered before onObject runs, so a component that requires another finds it
    // even when the other stands later in the list.
    if (components != nullptr) {
        for (const Json& component : *components) {
            if (const engine::TypeInfo* type = ComponentType(component)) {
                object.componentTypes.push_back(type);
            }
        }
    }
    if (onObject) {
        onObject(object);
    }
    if (components != nullptr) {
        const std::string listAt = engine::JsonPointerChild(pointer, componentsKey);
        // The index counts skipped entries too, so the pointer still matches the file: if entry 0
        // has an unknown type, entry 1 is reported as 1.
        for (size_t i = 0; i < components->size(); ++i) {
            const Json& component = (*components)[i];
            const engine::TypeInfo* type = ComponentType(component);
            if (type == nullptr) {
                continue;
            }
            ComponentSite site;
            site.object = &object;
            site.pointer = engine::JsonPointerChild(listAt, i);
            site.type = type;
            site.json = &component;
            // Reported before the "fields" check, so a component without fields is still seen.
            if (onComponent) {
                onComponent(site);
            }
            if (!component.contains("fields") || !component["fields"].is_object()) {
                continue;
            }
            const std::string fieldsAt = engine::JsonPointerChild(site.pointer, "fields");
            for (const auto& [name, value] : component["fields"].items()) {
                const engine::FieldInfo* field = type->FindField(name);
                if (field == nullptr || field->get_runtimeOnly()) {
                    continue;
                }
                WalkValue(ValueSite{&object, engine::JsonPointerChild(fieldsAt, name), type, field,
                                    &field->get_type(), &value});
            }
        }
    }
    if (json.contains("overrides") && json["overrides"].is_object()) {
        const std::string overridesAt = engine::JsonPointerChild(pointer, "overrides");
        for (const auto& [key, value] : json["overrides"].items()) {
            // An override key holds a type name after '#', ended by the first '[' or '.', and a
            // field path after the next '.'. In "Body#Light[1].color", hash is 4, typeEnd 10 and
            // dot 13, which gives type "Light" and path "color". The text before '#' is not used,
            // so the site's object is the instance itself.
            const size_t hash = key.find('#');
            const size_t typeEnd =
                hash == std::string::npos ? std::string::npos : key.find_first_of("[.", hash + 1);
            if (typeEnd == std::string::npos) {
                continue;
            }
            const engine::TypeInfo* type =
                engine::TypeRegistry::Find(key.substr(hash + 1, typeEnd - hash - 1));
            const size_t dot = key.find('.', typeEnd);
            if (type == nullptr || dot == std::string::npos) {
                continue;
            }
            // A path may lead into a list or record, so the site carries the leaf's field and
            // type. A path that fails to parse drops only this key.
            try {
                const engine::FieldPath path = engine::FieldPath::Parse(*type, key.substr(dot + 1));
                WalkValue(ValueSite{&object, engine::JsonPointerChild(overridesAt, key), type,
                                    &path.get_leafField(), &path.get_leafType(), &value});
            } catch (const std::exception&) {
            }
        }
    }
    if (json.contains("children") && json["children"].is_array()) {
        const std::string childrenAt = engine::JsonPointerChild(pointer, "children");
        for (size_t i = 0; i < json["children"].size(); ++i) {
            WalkObject(json["children"][i], engine::JsonPointerChild(childrenAt, i));
        }
    }
}

// A container is reported whole before its parts. When the JSON does not fit the kind, such as
// text where a list belongs, the value itself is reported but not descended into.
void ContentWalker::WalkValue(const ValueSite& site) const {
    if (onValue) {
        onValue(site);
    }
    const Json& json = *site.json;
    switch (site.type->kind) {
        case engine::FieldKind::List:
            if (json.is_array()) {
                for (size_t i = 0; i < json.size(); ++i) {
                    // Elements keep the list's own field, so a role set on the list holds for each
                    // entry: for `sounds`, both the array and /sounds/0 arrive with the same field
                    // but different types.
                    WalkValue(ValueSite{site.object, engine::JsonPointerChild(site.pointer, i),
                                        site.component, site.field, &site.type->listOps->element(),
                                        &json[i]});
                }
            }
            return;
        case engine::FieldKind::Record:
            if (json.is_object()) {
                const engine::RecordInfo& record = site.type->record();
                for (const auto& [name, value] : json.items()) {
                    const engine::FieldInfo* member = record.FindField(name);
                    if (member != nullptr && !member->get_runtimeOnly()) {
                        // Here the field changes to the member while the component stays the outer
                        // type, so a target deep inside `phases` is still traced to its
                        // FixtureProbe. Runtime-only members such as `fired` are passed over.
                        WalkValue(ValueSite{site.object, engine::JsonPointerChild(site.pointer, name),
                                            site.component, member, &member->get_type(), &value});
                    }
                }
            }
            return;
        default:
            return;
    }
}

}  // namespace testkit
