// TreeCloner: copies of game-object trees with their components and serialized fields.
#pragma once

#include "engine/object/FieldCloner.h"
#include "engine/object/GameObject.h"

namespace engine {

/// Copies a tree object by object (names, tags, layers, active flags, local poses), each component in
/// order (enabled flags, serialized fields), with references into the tree remapped to the copy and
/// all others kept. Nothing wakes while it copies; the caller runs the activation batch.
class TreeCloner {
public:
    /// Copies `original` and its subtree. The copy's root is the last child of `parent`, or, when
    /// `parent` is null, the last root of `scene`. `table` receives original-to-copy ids of every object
    /// and component of the tree. On a failure nothing of the copy is left.
    static Ref<GameObject> Clone(GameObject& original, Transform* parent, Scene scene,
                                 FieldCloner::RemapTable& table);
};

}  // namespace engine
