// AnimationAssetReference: the `{"asset": path, "name": sub-asset}` references of animation content files.
#pragma once

#include <string>

#include "engine/object/JsonFieldReader.h"
#include "engine/object/Ref.h"

namespace engine {

class ContentDocument;
class Object;
class TypeInfo;

class AnimationAssetReference {
public:
    /// Loads the asset `value` (at `pointer` of `document`) names as a `type`; `allowName` permits a
    /// sub-asset name. A malformed reference or an asset that cannot be loaded as a `type` raises the
    /// document's `ContentError` at `pointer`; a fault inside the referenced file passes through as that
    /// file's error.
    static Ref<Object> Load(const ContentDocument& document, const nlohmann::ordered_json& value,
                            const std::string& pointer, const TypeInfo& type, bool allowName);
    /// A resolver for `JsonFieldReader` taking asset references only (nothing else exists in these files).
    static JsonFieldReader::Resolver AssetsOnly();
    /// The file's name up to its first '.': what loaded controllers and libraries are called.
    static std::string NameOf(const std::string& path);
};

}  // namespace engine
