// ObjectTreeWriter: scene and prefab files from live object trees.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object/GameObject.h"

namespace engine {

/// Writes what `ObjectTreeReader` reads, trees written out in full (no prefab instances): every object
/// and component gets an id, values equal to their defaults are left out, references into the written
/// trees become `{"ref": id}` and references to assets `{"asset": path(, "name")}`. A reference to
/// anything else raises `FormatError` naming the field's owner.
class ObjectTreeWriter {
public:
    using Json = nlohmann::ordered_json;

    /// A "scene/1" document of `roots` and their subtrees.
    static Json WriteScene(const std::vector<Ref<GameObject>>& roots);
    /// A "prefab/1" document of `root` and its subtree.
    static Json WritePrefab(const Ref<GameObject>& root);
};

}  // namespace engine
