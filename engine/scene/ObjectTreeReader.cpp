// Building game objects from scene and prefab files: ids, components, prefab instances, overrides and
// references.
#include "engine/scene/ObjectTreeReader.h"

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/object/Behaviour.h"
#include "engine/object/FieldPath.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/PoseFormat.h"
#include "engine/scene/TreeCloner.h"

namespace engine {
namespace {

// Builds game objects from a parsed scene or prefab document in two passes. The first walks the
// JSON tree, creates objects, components and prefab instances, records ids and queues component
// fields and overrides; the second, `ReadFields`, fills them in, so a reference may name an object
// that stands later in the file. The queues point into the document's tree, which must therefore
// stay unchanged until the second pass ends. Unless `Commit` is called, the destructor removes
// what was built; `ReadScene` and `ReadPrefab` show the full order of calls.
constexpr const char* kDefaultObjectName = "GameObject";

// The object's alternative pose format, when it has one; "transform" beside it is a fault.
const PoseFormat* PoseOf(const ContentDocument& document, const ContentDocument::Json& json,
                         const std::string& pointer) {
    // Finding both keys has to be caught here, because `ObjectKeys` lists "transform" as well as
    // the pose key and would let the pair through.
    const PoseFormat* pose = PoseFormats::FindIn(json);
    if (pose != nullptr && json.contains("transform")) {
        document.Fail(JsonPointerChild(pointer, pose->key),
                      "an object has \"transform\" or \"" + pose->key + "\", not both");
    }
    return pose;
}

// The keys of an object (or of a prefab instance), with the pose format's key in place of "transform".
std::vector<std::string_view> ObjectKeys(const PoseFormat* pose, bool instance) {
    // A prefab instance takes "addComponents" and "overrides" where an object takes "components"
    // and "children", so "children" beside "prefab" is reported as an unknown key.
    std::vector<std::string_view> keys =
        instance ? std::vector<std::string_view>{"id",     "prefab",    "name",      "tag",          "layer",
                                                 "active", "transform", "overrides", "addComponents"}
                 : std::vector<std::string_view>{"id",     "name",      "tag",        "layer",
                                                 "active", "transform", "components", "children"};
    if (pose != nullptr) {
        // The view refers to the format's own string, so the format has to outlive the list.
        keys.push_back(pose->key);
    }
    return keys;
}

std::string Positioned(const ContentDocument& document, const std::string& pointer) {
    // Leaves out the file name: the text goes into an error that already names the same file.
    const ContentPosition at = document.PositionOf(pointer);
    return NumberText::Format(at.line) + ":" + NumberText::Format(at.column);
}

}  // namespace

ObjectTreeReader::ObjectTreeReader(const ContentDocument& document, Scene target)
    : document_(document), target_(target) {
    fields_.set_locator(document_.MakeLocator());
    // The resolver captures `this`, so the reader must stay at one address for as long as
    // `fields_` can call it.
    fields_.set_resolver([this](const Json& value, const TypeInfo& type) { return Resolve(value, type); });
}

ObjectTreeReader::~ObjectTreeReader() {
    if (!committed_) {
        // Children are not listed in `roots_`; they hang below a listed root. A root is listed
        // right after it is made, so a fault while filling it still finds it here.
        for (const Ref<GameObject>& root : roots_) {
            Object::DestroyImmediate(root);
        }
    }
}

// Turns a plain `FieldReadError` into a `ContentError` with this document's file, line and column
// for the same pointer. `ContentError` derives from it and must be caught first: one raised by a
// nested file would otherwise be given a place in this file.
template <typename F>
auto ObjectTreeReader::Located(F&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const ContentError&) {
        throw;
    } catch (const FieldReadError& error) {
        document_.Fail(error.get_pointer(), error.get_detail());
    }
}

// A fault in one entry ends the whole list; the roots made so far are left to the destructor.
std::vector<Ref<GameObject>> ObjectTreeReader::CreateRoots(const Json& objects, const std::string& pointer) {
    return Located([&] {
        document_.RequireArray(objects, pointer, "a list of objects");
        std::vector<Ref<GameObject>> roots;
        for (size_t i = 0; i < objects.size(); ++i) {
            roots.push_back(CreateObject(objects[i], JsonPointerChild(pointer, i), nullptr));
        }
        return roots;
    });
}

Ref<GameObject> ObjectTreeReader::CreateRoot(const Json& object, const std::string& pointer) {
    return Located([&] { return CreateObject(object, pointer, nullptr); });
}

// Recurses once per level of children. Each level costs two levels of JSON nesting (the object and
// its "children" array), so the parser's limit of 256 also bounds this recursion to roughly 128.
Ref<GameObject> ObjectTreeReader::CreateObject(const Json& json, const std::string& pointer,
                                               Transform* parent) {
    document_.RequireObject(json, pointer, "an object");
    if (json.contains("prefab")) {
        return CreateInstance(json, pointer, parent);
    }
    const PoseFormat* pose = PoseOf(document_, json, pointer);
    document_.CheckKeys(json, pointer, ObjectKeys(pose, false));
    std::string name = kDefaultObjectName;
    // An empty name is accepted, as `ReadString` does not ask for content; a missing one gives the
    // default.
    if (json.contains("name")) {
        name = document_.ReadString(json["name"], JsonPointerChild(pointer, "name"));
    }
    // The transform's type has to be settled at creation, because `CreateComponent` refuses
    // transform types; that is why the pose format is looked up first.
    const Ref<GameObject> object = GameObject::Create(
        std::move(name), target_, pose != nullptr ? *pose->transformType : Transform::StaticType());
    if (parent != nullptr) {
        // The pose is read after this and set through local values, so the parent's own pose does
        // not enter into it.
        object->get_transform()->SetParent(Ref<Transform>(parent), false);
    } else {
        roots_.push_back(object);
    }
    RegisterId(json, pointer, object);
    ReadCommon(*object, json, pointer);
    if (json.contains("transform")) {
        ReadPose(*object->get_transform(), json["transform"], JsonPointerChild(pointer, "transform"));
    } else if (pose != nullptr) {
        ReadAlternativePose(*pose, *object->get_transform(), json[pose->key],
                            JsonPointerChild(pointer, pose->key));
    }
    if (json.contains("components")) {
        const std::string at = JsonPointerChild(pointer, "components");
        const Json& components = json["components"];
        document_.RequireArray(components, at, "a list of components");
        for (size_t i = 0; i < components.size(); ++i) {
            CreateComponent(*object, components[i], JsonPointerChild(at, i));
        }
    }
    if (json.contains("children")) {
        const std::string at = JsonPointerChild(pointer, "children");
        const Json& children = json["children"];
        document_.RequireArray(children, at, "a list of objects");
        for (size_t i = 0; i < children.size(); ++i) {
            CreateObject(children[i], JsonPointerChild(at, i), object->get_transform().Get());
        }
    }
    return object;
}

// Clones the loaded prefab and lays the instance's own values over the clone, so the prefab asset
// is not altered. Overrides are checked for shape and queued, since they may refer to objects that
// are not built yet.
Ref<GameObject> ObjectTreeReader::CreateInstance(const Json& json, const std::string& pointer,
                                                 Transform* parent) {
    const PoseFormat* pose = PoseOf(document_, json, pointer);
    document_.CheckKeys(json, pointer, ObjectKeys(pose, true));
    const std::string at = JsonPointerChild(pointer, "prefab");
    const std::string path = document_.ReadString(json["prefab"], at);
    if (!AssetDatabase::IsValidPath(path)) {
        document_.Fail(at, "'" + path + "' is not a relative path under the content folder");
    }
    // Tested before loading so that the error can show the cycle. Entries ahead of the first match
    // are left out: with x, a and b being loaded and a wanted again, the text reads "a -> b -> a".
    if (AssetDatabase::IsLoading(path)) {
        std::string chain;
        bool inCycle = false;
        for (const std::string& loading : AssetDatabase::GetLoadChain()) {
            inCycle = inCycle || loading == path;
            if (inCycle) {
                chain += loading + " -> ";
            }
        }
        document_.Fail(at, "prefab instance cycle: " + chain + path);
    }
    Ref<GameObject> prefab;
    try {
        prefab = AssetDatabase::LoadOrThrow(path, "", GameObject::StaticType()).Cast<GameObject>();
    } catch (const FieldReadError&) {
        // A fault inside the prefab file already names its own file and line, so it passes
        // unchanged; other errors, such as a missing file, are placed at this "prefab" value.
        throw;
    } catch (const Exception& error) {
        document_.Fail(at, error.message());
    }
    // `Clone` asks for a table, but its content is not used here: overrides find their targets by
    // child path.
    FieldCloner::RemapTable table;
    const Ref<GameObject> object = TreeCloner::Clone(*prefab, parent, target_, table);
    if (parent == nullptr) {
        roots_.push_back(object);
    }
    RegisterId(json, pointer, object);
    if (json.contains("name")) {
        object->set_name(document_.ReadString(json["name"], JsonPointerChild(pointer, "name")));
    }
    ReadCommon(*object, json, pointer);
    if (json.contains("transform")) {
        const Ref<Transform> transform = object->get_transform();
        // Parts left out of "transform" take defaults, not the prefab's values: a "position" alone
        // gives the identity rotation and a scale of one.
        transform->set_localPosition(Vector3::zero);
        transform->set_localRotation(Quaternion::identity);
        transform->set_localScale(Vector3::one);
        ReadPose(*transform, json["transform"], JsonPointerChild(pointer, "transform"));
    } else if (pose != nullptr) {
        const std::string poseAt = JsonPointerChild(pointer, pose->key);
        // Compares type identity, so a transform type derived from the format's own does not match
        // either. Tested before the pose is reset.
        if (&object->get_transform()->GetType() != pose->transformType) {
            document_.Fail(poseAt, "the prefab's root has no " + pose->transformType->get_name());
        }
        // Like "transform", the value replaces the prefab root's pose rather than amending it.
        const Ref<Transform> transform = object->get_transform();
        transform->set_localPosition(Vector3::zero);
        transform->set_localRotation(Quaternion::identity);
        transform->set_localScale(Vector3::one);
        // A format may come without a `reset`; the three local values above are then all that is
        // cleared.
        if (pose->reset) {
            pose->reset(*transform);
        }
        ReadAlternativePose(*pose, *transform, json[pose->key], poseAt);
    }
    if (json.contains("addComponents")) {
        const std::string listAt = JsonPointerChild(pointer, "addComponents");
        const Json& components = json["addComponents"];
        document_.RequireArray(components, listAt, "a list of components");
        for (size_t i = 0; i < components.size(); ++i) {
            // Added components come after the prefab's own and before overrides are applied, so an
            // override index counts them too: with one Gun in the prefab's root and one added, the
            // added one is Gun[1].
            CreateComponent(*object, components[i], JsonPointerChild(listAt, i));
        }
    }
    if (json.contains("overrides")) {
        const std::string overridesAt = JsonPointerChild(pointer, "overrides");
        document_.RequireObject(json["overrides"], overridesAt, "overrides by key");
        pendingOverrides_.push_back({object, &json["overrides"], overridesAt});
    }
    return object;
}

void ObjectTreeReader::ReadCommon(GameObject& object, const Json& json, const std::string& pointer) {
    if (json.contains("tag")) {
        const std::string at = JsonPointerChild(pointer, "tag");
        const std::string tag = document_.ReadName(json["tag"], at);
        // An undeclared tag is refused here, at its own position in the file, before `set_tag`
        // gets it.
        if (!ProjectSettings::IsTagDeclared(tag)) {
            document_.Fail(at, "tag '" + tag + "' is not declared in the project settings");
        }
        object.set_tag(tag);
    }
    if (json.contains("layer")) {
        const std::string at = JsonPointerChild(pointer, "layer");
        const Json& layer = json["layer"];
        // A layer may be given by name or by number. A name is looked up in the project settings,
        // where a negative result means there is none; a number must lie from 0 to `kLayerCount` -
        // 1.
        if (layer.is_string()) {
            const int32_t number = ProjectSettings::NameToLayer(layer.get_ref<const std::string&>());
            if (number < 0) {
                document_.Fail(at, "no layer is named '" + layer.get<std::string>() + "'");
            }
            object.set_layer(number);
        } else if (layer.is_number_integer()) {
            object.set_layer(document_.ReadInt32(layer, at, 0, ProjectSettings::kLayerCount - 1));
        } else {
            document_.Fail(at, "expected a layer name or number, found " + DescribeJson(layer));
        }
    }
    if (json.contains("active")) {
        object.SetActive(document_.ReadBool(json["active"], JsonPointerChild(pointer, "active")));
    }
}

void ObjectTreeReader::ReadPose(Transform& transform, const Json& json, const std::string& pointer) {
    document_.RequireObject(json, pointer, "a transform");
    document_.CheckKeys(json, pointer, {"position", "rotation", "scale"});
    // Parts that are absent keep the transform's current value, which is why `CreateInstance`
    // resets all three beforehand.
    if (json.contains("position")) {
        // Read into a local because `ReadValue` writes to a bare address; the value then reaches
        // the transform through its setter.
        Vector3 position;
        fields_.ReadValue(FieldTypeOf<Vector3>(), &position, json["position"],
                          JsonPointerChild(pointer, "position"));
        transform.set_localPosition(position);
    }
    if (json.contains("rotation")) {
        Quaternion rotation;
        fields_.ReadValue(FieldTypeOf<Quaternion>(), &rotation, json["rotation"],
                          JsonPointerChild(pointer, "rotation"));
        transform.set_localRotation(rotation);
    }
    if (json.contains("scale")) {
        Vector3 scale;
        fields_.ReadValue(FieldTypeOf<Vector3>(), &scale, json["scale"], JsonPointerChild(pointer, "scale"));
        transform.set_localScale(scale);
    }
}

void ObjectTreeReader::ReadAlternativePose(const PoseFormat& pose, Transform& transform, const Json& json,
                                           const std::string& pointer) {
    // Checks just that the value is an object; its keys are left to the format's `read`.
    document_.RequireObject(json, pointer, "a " + pose.key);
    pose.read(transform, json, pointer, document_, fields_);
}

void ObjectTreeReader::CreateComponent(GameObject& object, const Json& json, const std::string& pointer) {
    document_.RequireObject(json, pointer, "a component");
    document_.CheckKeys(json, pointer, {"type", "id", "enabled", "fields"});
    document_.RequireKey(json, pointer, "type");
    const std::string at = JsonPointerChild(pointer, "type");
    const std::string name = document_.ReadName(json["type"], at);
    const TypeInfo* type = TypeRegistry::Find(name);
    if (type == nullptr) {
        document_.Fail(at, "unknown component type '" + name + "'");
    }
    if (!type->IsA(Component::StaticType())) {
        document_.Fail(at, "'" + name + "' is not a component type");
    }
    // `IsA` also covers types derived from Transform. An object gets its transform when it is
    // created, so listing one here would ask for a second.
    if (type->IsA(Transform::StaticType())) {
        document_.Fail(at, "the Transform is not listed: \"transform\" gives its pose");
    }
    if (!type->get_canCreate()) {
        document_.Fail(at, "'" + name + "' cannot be created (it is abstract)");
    }
    const Ref<Component> component = object.AppendComponent(*type);
    RegisterId(json, pointer, component);
    if (json.contains("enabled")) {
        const std::string enabledAt = JsonPointerChild(pointer, "enabled");
        const bool enabled = document_.ReadBool(json["enabled"], enabledAt);
        // Even "enabled": true is refused for a component that is no `Behaviour`: the key itself
        // is the fault, not its value.
        auto* behaviour = dynamic_cast<Behaviour*>(component.Get());
        if (behaviour == nullptr) {
            document_.Fail(enabledAt, "'" + name + "' cannot be disabled");
        }
        behaviour->set_enabled(enabled);
    }
    if (json.contains("fields")) {
        // Queued instead of read now: a field may refer to an id that is registered further on in
        // the file.
        pendingFields_.push_back({component, &json["fields"], JsonPointerChild(pointer, "fields")});
    }
}

// Objects and components share one set of ids per file, negative numbers included. Without an "id"
// the object is built as usual, but no "ref" can name it directly.
void ObjectTreeReader::RegisterId(const Json& json, const std::string& pointer, const Ref<Object>& object) {
    if (!json.contains("id")) {
        return;
    }
    const std::string at = JsonPointerChild(pointer, "id");
    const int32_t id = document_.ReadInt32(json["id"], at, INT32_MIN, INT32_MAX);
    // `ids_` holds the target and `idPointers_` the place of its "id", so the error for a repeat
    // can show both places.
    const auto earlier = idPointers_.find(id);
    if (earlier != idPointers_.end()) {
        document_.Fail(at, "id " + NumberText::Format(id) + " is used twice (also at " +
                               Positioned(document_, earlier->second) + ")");
    }
    idPointers_.emplace(id, at);
    ids_.emplace(id, object);
}

void ObjectTreeReader::ReadFields() {
    Located([&] {
        // Fields go before overrides, so an override wins over a value from the "fields" of an
        // added component. The whole tree has to be built by now, since references look up ids
        // that the first pass registered.
        for (const PendingFields& pending : pendingFields_) {
            fields_.ReadObject(*pending.component, *pending.fields, pending.pointer);
        }
        for (const PendingOverrides& pending : pendingOverrides_) {
            for (const auto& [key, value] : pending.overrides->items()) {
                ApplyOverride(*pending.root, key, value, JsonPointerChild(pending.pointer, key));
            }
        }
    });
}

// Sets one field from a key such as "arm#Gun[1].damage": before the first '#' stands a child path
// below the instance's root, then come the component type, an optional index among the components
// of that type, and the field path. Without an index the first match is taken.
void ObjectTreeReader::ApplyOverride(GameObject& root, const std::string& key, const Json& value,
                                     const std::string& pointer) {
    const size_t hash = key.find('#');
    if (hash == std::string::npos) {
        document_.Fail(pointer, "an override key reads <childPath>#<Component>[<index>].<field>");
    }
    const std::string childPath = key.substr(0, hash);
    Ref<GameObject> object(&root);
    // An empty path, as in "#Gun.damage", means the instance's root itself.
    if (!childPath.empty()) {
        const Ref<Transform> child = root.get_transform()->Find(childPath);
        if (!child) {
            document_.Fail(pointer, "'" + root.get_name() + "' has no child at '" + childPath + "'");
        }
        object = child->get_gameObject();
    }
    const size_t typeEnd = key.find_first_of("[.", hash + 1);
    if (typeEnd == std::string::npos) {
        document_.Fail(pointer, "the override key names no field after the component");
    }
    // For "arm#Gun[1].damage" `hash` is 3 and `typeEnd` is 7, giving the three characters "Gun";
    // the bracket closes at 9, so `fieldStart` becomes 10 and the field path begins at 11.
    const std::string typeName = key.substr(hash + 1, typeEnd - hash - 1);
    size_t index = 0;
    size_t fieldStart = typeEnd;
    if (key[typeEnd] == '[') {
        const size_t close = key.find(']', typeEnd);
        const std::string digits =
            close == std::string::npos ? std::string() : key.substr(typeEnd + 1, close - typeEnd - 1);
        int32_t number = -1;
        // A missing ']' leaves `digits` empty and ends here, so `close` is a real position further
        // down. Digits alone are allowed, which rules out a sign.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            !NumberText::TryParseInt32(digits, number)) {
            document_.Fail(pointer, "the component index in the override key is not a number");
        }
        index = static_cast<size_t>(number);
        fieldStart = close + 1;
    }
    // The length is tested before the character is read. At least one character must follow the
    // dot, so "#Gun." and "#Gun[0]" both fail.
    if (fieldStart >= key.size() || key[fieldStart] != '.' || fieldStart + 1 >= key.size()) {
        document_.Fail(pointer, "the override key names no field after the component");
    }
    const std::string fieldPath = key.substr(fieldStart + 1);
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (type == nullptr) {
        document_.Fail(pointer, "unknown component type '" + typeName + "'");
    }
    Ref<Component> component;
    size_t seen = 0;
    for (int32_t i = 0; i < object->get_componentCount() && !component; ++i) {
        const Ref<Component> candidate = object->GetComponentAtIndex(i);
        // `seen` grows for matching components alone, since `&&` skips it for the others; derived
        // types match as well. With Gun, Light, Gun on the object, index 1 picks the third
        // component.
        if (candidate->GetType().IsA(*type) && seen++ == index) {
            component = candidate;
        }
    }
    if (!component) {
        document_.Fail(pointer, "'" + object->get_name() + "' has no " + typeName + "[" +
                                    NumberText::Format(index) + "]");
    }
    FieldCursor cursor;
    try {
        // Parsed against the component's actual type, so fields of a derived type can be named
        // even when the key gives a base type. Errors in the path are placed at the override.
        cursor = FieldPath::Parse(component->GetType(), fieldPath).Resolve(*component);
    } catch (const Exception& error) {
        document_.Fail(pointer, error.message());
    }
    // Stays outside the `try`: a `FieldReadError` about the value carries its own pointer, and
    // `Located` in `ReadFields` gives it its place.
    fields_.ReadValue(*cursor.type, cursor.address, value, pointer);
}

Ref<Object> ObjectTreeReader::Resolve(const Json& value, const TypeInfo& target) const {
    // This method is given no pointer, so its own faults leave as `FormatError` without a
    // position. "ref" is looked at first; an "asset" beside it then counts as an unknown key.
    if (value.contains("ref")) {
        for (const auto& [key, member] : value.items()) {
            if (key != "ref" && key != "path") {
                throw FormatError("a reference has no '" + key +
                                  "' (it has \"ref\" and an optional \"path\")");
            }
        }
        const Json& id = value["ref"];
        // The order matters: the type first, then the unsigned test. A value past the int64 range
        // would wrap when read as int64, 18446744073709551615 to -1, and pass the two tests that
        // follow.
        if (!id.is_number_integer() || (id.is_number_unsigned() && id.get<uint64_t>() > INT32_MAX) ||
            id.get<int64_t>() < INT32_MIN || id.get<int64_t>() > INT32_MAX) {
            throw FormatError("\"ref\" needs an id, found " + DescribeJson(id));
        }
        const auto found = ids_.find(id.get<int64_t>());
        if (found == ids_.end()) {
            throw FormatError("no object or component has id " + NumberText::Format(id.get<int64_t>()) +
                              " in this file");
        }
        if (!value.contains("path")) {
            return found->second;
        }
        const Json& path = value["path"];
        if (!path.is_string()) {
            throw FormatError("\"path\" needs a child path, found " + DescribeJson(path));
        }
        // A path leads on from an object to a child that may have no id of its own, such as one
        // inside a prefab instance. An empty path gives the object itself.
        const Ref<GameObject> object = found->second.As<GameObject>();
        if (!object) {
            throw FormatError("a \"path\" needs the id of an object, not of a component");
        }
        const std::string& text = path.get_ref<const std::string&>();
        const Ref<Transform> child =
            text.empty() ? object->get_transform() : object->get_transform()->Find(text);
        if (!child) {
            throw FormatError("'" + object->get_name() + "' has no child at '" + text + "'");
        }
        return child->get_gameObject();
    }
    if (value.contains("asset")) {
        std::string name;
        for (const auto& [key, member] : value.items()) {
            if (key == "name") {
                // An empty name is refused because "" stands for the main asset; leaving "name"
                // out asks for that one.
                if (!member.is_string() || member.get_ref<const std::string&>().empty()) {
                    throw FormatError("\"name\" needs a sub-asset name, found " + DescribeJson(member));
                }
                name = member.get<std::string>();
            } else if (key != "asset") {
                throw FormatError("an asset reference has no '" + key +
                                  "' (it has \"asset\" and an optional \"name\")");
            }
        }
        const Json& path = value["asset"];
        if (!path.is_string()) {
            throw FormatError("\"asset\" needs a path, found " + DescribeJson(path));
        }
        // This may load another file in the middle of the second pass; `target` is handed on so
        // that an asset of the wrong type is refused there.
        return AssetDatabase::LoadOrThrow(path.get_ref<const std::string&>(), name, target);
    }
    // Also reached by a value that is not an object, for which `contains` is false.
    throw FormatError("a reference has \"ref\" or \"asset\"");
}

std::vector<Ref<GameObject>> ObjectTreeReader::ReadScene(const ContentDocument& document, Scene target) {
    document.CheckFormat("scene", 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "objects"});
    document.RequireKey(root, "", "objects");
    // Declared before the reader, so when an exception unwinds, the half-built objects go first
    // and the assets they may use are rolled back after them.
    AssetDatabase::Transaction assets;
    ObjectTreeReader reader(document, target);
    std::vector<Ref<GameObject>> roots = reader.CreateRoots(root["objects"], "/objects");
    reader.ReadFields();
    // Both commits wait until the last step that reads the file is over; a fault before them
    // undoes objects and newly loaded assets alike.
    reader.Commit();
    assets.Commit();
    return roots;
}

LoadedAsset ObjectTreeReader::ReadPrefab(const ContentDocument& document, const std::string& path) {
    document.CheckFormat("prefab", 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "root"});
    document.RequireKey(root, "", "root");
    ObjectTreeReader reader(document, AssetDatabase::GetAssetScene());
    LoadedAsset asset;
    asset.main = reader.CreateRoot(root["root"], "/root");
    // Published between the two passes: files loaded while the fields are read can refer back to
    // this prefab, whose objects exist by then. Before this point the path counts as being loaded,
    // and an instance of it is reported as a cycle.
    AssetDatabase::Publish(path, asset.main);
    reader.ReadFields();
    reader.Commit();
    return asset;
}

}  // namespace engine
