// Writing object trees in the scene and prefab formats.
#include "engine/scene/ObjectTreeWriter.h"

#include <map>

#include "engine/base/Exception.h"
#include "engine/object/Behaviour.h"
#include "engine/object/FieldPath.h"
#include "engine/object/JsonFieldWriter.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/PoseFormat.h"

namespace engine {
namespace {

using Json = ObjectTreeWriter::Json;

// Turns live object trees into JSON by walking the hierarchy twice. Constructing a `TreeWriter`
// numbers the objects and components under every root; `Write` then recurses through one tree and
// looks those numbers up. References met in field values come back through the namer to `Name`,
// which can answer for an object not yet written because numbering is already complete. The trees
// must not gain objects or components in between, since an unnumbered one makes `ids_.at` throw.
class TreeWriter {
public:
    explicit TreeWriter(const std::vector<Ref<GameObject>>& roots) {
        int32_t next = 1;
        for (const Ref<GameObject>& root : roots) {
            Number(*root, next);
        }
        // The callback captures `this`, so the writer has to stay at its address; a copy's namer
        // would still search the original's ids.
        fields_.set_namer([this](const Object& object) { return Name(object); });
    }

    Json Write(const GameObject& object) const {
        Json json = Json::object();
        json["id"] = ids_.at(object.GetObjectId());
        json["name"] = object.get_name();
        if (object.get_tag() != ProjectSettings::kUntaggedTag) {
            json["tag"] = object.get_tag();
        }
        if (object.get_layer() != 0) {
            const std::string& layer = ProjectSettings::GetLayerName(object.get_layer());
            // A layer without a name is written as its number.
            json["layer"] = layer.empty() ? Json(object.get_layer()) : Json(layer);
        }
        if (!object.get_activeSelf()) {
            json["active"] = false;
        }
        const Ref<Transform> transform = object.get_transform();
        // A registered format replaces the "transform" key, and its entry is set without the
        // comparison against defaults made below.
        if (const PoseFormat* format = PoseFormats::FindByType(transform->GetType())) {
            json[format->key] = format->write(*transform, fields_);
        } else {
            Json pose = Json::object();
            const Vector3 position = transform->get_localPosition();
            const Quaternion rotation = transform->get_localRotation();
            const Vector3 scale = transform->get_localScale();
            // Each part is compared separately: position (0, 2, 0) with identity rotation and unit
            // scale writes "position" alone, and a fully default pose leaves out "transform".
            if (!FieldValuesEqual(FieldTypeOf<Vector3>(), &position, &Vector3::zero)) {
                pose["position"] = fields_.WriteValue(FieldTypeOf<Vector3>(), &position);
            }
            if (!FieldValuesEqual(FieldTypeOf<Quaternion>(), &rotation, &Quaternion::identity)) {
                pose["rotation"] = fields_.WriteValue(FieldTypeOf<Quaternion>(), &rotation);
            }
            if (!FieldValuesEqual(FieldTypeOf<Vector3>(), &scale, &Vector3::one)) {
                pose["scale"] = fields_.WriteValue(FieldTypeOf<Vector3>(), &scale);
            }
            if (!pose.empty()) {
                json["transform"] = std::move(pose);
            }
        }
        Json components = Json::array();
        // Index 0 is skipped here and in `Number` alike, as the transform is written as the pose;
        // the two loops must cover the same indices.
        for (int32_t i = 1; i < object.get_componentCount(); ++i) {
            const Ref<Component> component = object.GetComponentAtIndex(i);
            Json entry = Json::object();
            entry["type"] = component->GetType().get_name();
            entry["id"] = ids_.at(component.get_id());
            // Only a `Behaviour` has an enabled state to write, and a missing key stands for
            // enabled.
            if (const auto* behaviour = dynamic_cast<const Behaviour*>(component.Get());
                behaviour != nullptr && !behaviour->get_enabled()) {
                entry["enabled"] = false;
            }
            Json values = fields_.WriteObject(*component);
            if (!values.empty()) {
                entry["fields"] = std::move(values);
            }
            components.push_back(std::move(entry));
        }
        if (!components.empty()) {
            json["components"] = std::move(components);
        }
        Json children = Json::array();
        for (int32_t i = 0; i < transform->get_childCount(); ++i) {
            children.push_back(Write(*transform->GetChild(i)->get_gameObject()));
        }
        if (!children.empty()) {
            json["children"] = std::move(children);
        }
        return json;
    }

private:
    // Goes depth first, object, then components, then children: a root with two further components
    // gets 1, 2 and 3, and its first child 4. `next` is shared by reference, so ids stay unique
    // across roots.
    void Number(const GameObject& object, int32_t& next) {
        ids_[object.GetObjectId()] = next++;
        // The transform shares its object's id, so references to either come out as the same
        // number.
        ids_[object.get_transform().get_id()] = ids_[object.GetObjectId()];
        for (int32_t i = 1; i < object.get_componentCount(); ++i) {
            ids_[object.GetComponentAtIndex(i).get_id()] = next++;
        }
        const Ref<Transform> transform = object.get_transform();
        for (int32_t i = 0; i < transform->get_childCount(); ++i) {
            Number(*transform->GetChild(i)->get_gameObject(), next);
        }
    }

    // Written trees are searched before assets, so a prefab already known as an asset still refers
    // to its own parts by id.
    Json Name(const Object& object) const {
        const auto found = ids_.find(object.GetObjectId());
        if (found != ids_.end()) {
            return Json{{"ref", found->second}};
        }
        // A prefab asset is reached through its root; its root's components stand for it too.
        const Object* asset = &object;
        if (const auto* component = dynamic_cast<const Component*>(&object)) {
            const Ref<GameObject> owner = component->get_gameObject();
            if (!owner->get_transform()->get_parent()) {
                asset = owner.Get();
            }
        }
        std::string path;
        std::string name;
        if (AssetDatabase::TryGetPath(*asset, path, name)) {
            Json reference{{"asset", path}};
            if (!name.empty()) {
                reference["name"] = name;
            }
            return reference;
        }
        throw FormatError("ObjectTreeWriter: a reference to '" + object.get_name() + "' (" +
                          object.GetType().get_name() + ") is neither in the written objects nor an asset");
    }

    std::map<ObjectId, int32_t> ids_;
    JsonFieldWriter fields_;
};

}  // namespace

Json ObjectTreeWriter::WriteScene(const std::vector<Ref<GameObject>>& roots) {
    // One writer covers all roots, which lets an object refer to one under a later root.
    const TreeWriter writer(roots);
    Json objects = Json::array();
    for (const Ref<GameObject>& root : roots) {
        objects.push_back(writer.Write(*root));
    }
    Json document = Json::object();
    document["format"] = "scene/1";
    document["objects"] = std::move(objects);
    return document;
}

Json ObjectTreeWriter::WritePrefab(const Ref<GameObject>& root) {
    const TreeWriter writer({root});
    Json document = Json::object();
    document["format"] = "prefab/1";
    document["root"] = writer.Write(*root);
    return document;
}

}  // namespace engine
