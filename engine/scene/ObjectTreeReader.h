// ObjectTreeReader: builds the game objects of a scene or prefab file, prefab instances expanded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/JsonFieldReader.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"

namespace engine {

struct PoseFormat;

/// Reads object trees in two passes, all inside a dormant scene so nothing wakes: first every object
/// and component (prefab instances cloned from their assets, nested ones included), then serialized
/// fields, added components' fields and overrides, so references may point anywhere in the file. Any
/// fault raises `ContentError` naming this file (or the nested file at fault) and destroys what was
/// built, unless `Commit` was called.
class ObjectTreeReader {
public:
    using Json = ContentDocument::Json;

    /// Builds into `target`, a dormant scene; `document` must outlive the reader.
    ObjectTreeReader(const ContentDocument& document, Scene target);
    ~ObjectTreeReader();
    ObjectTreeReader(const ObjectTreeReader&) = delete;
    ObjectTreeReader& operator=(const ObjectTreeReader&) = delete;

    /// Pass one for the array of objects at `pointer`: the roots, in file order.
    std::vector<Ref<GameObject>> CreateRoots(const Json& objects, const std::string& pointer);
    /// Pass one for a single root object.
    Ref<GameObject> CreateRoot(const Json& object, const std::string& pointer);
    /// Pass two: fields and overrides, in file order.
    void ReadFields();
    /// Keeps what was built.
    void Commit() noexcept { committed_ = true; }

    /// Reads a whole scene file ("scene/1") into `target`; the roots in file order. On a fault nothing
    /// of it stays, nor any asset it brought in.
    static std::vector<Ref<GameObject>> ReadScene(const ContentDocument& document, Scene target);
    /// The loader of prefab files ("prefab/1"): the root lands in the asset scene and is published
    /// before its fields are read, so the prefab's own files may refer back to it.
    static LoadedAsset ReadPrefab(const ContentDocument& document, const std::string& path);

private:
    struct PendingFields {
        Ref<Component> component;
        const Json* fields;
        std::string pointer;
    };
    struct PendingOverrides {
        Ref<GameObject> root;
        const Json* overrides;
        std::string pointer;
    };

    /// Runs `body`, turning the field reader's errors into this document's `ContentError`.
    template <typename F>
    auto Located(F&& body) -> decltype(body());
    Ref<GameObject> CreateObject(const Json& object, const std::string& pointer, Transform* parent);
    Ref<GameObject> CreateInstance(const Json& object, const std::string& pointer, Transform* parent);
    void ReadCommon(GameObject& object, const Json& json, const std::string& pointer);
    void ReadPose(Transform& transform, const Json& json, const std::string& pointer);
    void ReadAlternativePose(const PoseFormat& pose, Transform& transform, const Json& json,
                             const std::string& pointer);
    void CreateComponent(GameObject& object, const Json& json, const std::string& pointer);
    void RegisterId(const Json& json, const std::string& pointer, const Ref<Object>& object);
    void ApplyOverride(GameObject& root, const std::string& key, const Json& value,
                       const std::string& pointer);
    Ref<Object> Resolve(const Json& value, const TypeInfo& target) const;

    const ContentDocument& document_;
    Scene target_;
    JsonFieldReader fields_;
    std::map<int64_t, Ref<Object>> ids_;
    std::map<int64_t, std::string> idPointers_;
    std::vector<Ref<GameObject>> roots_;
    std::vector<PendingFields> pendingFields_;
    std::vector<PendingOverrides> pendingOverrides_;
    bool committed_ = false;
};

}  // namespace engine
