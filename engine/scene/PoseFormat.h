// PoseFormat: an alternative to an object's "transform" in scene and prefab files (the UI's "rect").
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/object/JsonFieldReader.h"
#include "engine/object/JsonFieldWriter.h"
#include "engine/object/Transform.h"
#include "engine/scene/ContentDocument.h"

namespace engine {

/// An object carrying `key` instead of "transform" gets a transform of `transformType`, whose pose
/// `read` sets from the key's value (an object; faults raise through `document` or as field-reader
/// errors) after its parent is set; the writer stores `write`'s value under `key` for transforms of that
/// type.
struct PoseFormat {
    using Json = ContentDocument::Json;

    std::string key;
    const TypeInfo* transformType = nullptr;
    std::function<void(Transform& transform, const Json& value, const std::string& pointer,
                       const ContentDocument& document, JsonFieldReader& fields)>
        read;
    std::function<Json(const Transform& transform, const JsonFieldWriter& fields)> write;
    /// Back to the defaults of the format's own values (a prefab instance's value replaces its root's).
    std::function<void(Transform& transform)> reset;
    /// Copies the format's own values (the local pose is copied already and the parent set): instances
    /// and clones keep the original's layout.
    std::function<void(const Transform& from, Transform& to)> copy;
};

/// The registered formats; modules register theirs with their types (a second registration of a key
/// replaces the first). Main thread only.
class PoseFormats {
public:
    static void Register(PoseFormat format);
    /// The format read under `key`, or null.
    static const PoseFormat* FindByKey(std::string_view key);
    /// The format written for transforms of exactly `type`, or null (plain transforms).
    static const PoseFormat* FindByType(const TypeInfo& type);
    /// Whether `object` (a JSON object) carries a registered key; the first such key, or null.
    static const PoseFormat* FindIn(const ContentDocument::Json& object);
};

}  // namespace engine
