// FieldCloner: copies serialized fields between objects of one type, remapping references.
#pragma once

#include <map>

#include "engine/object/FieldInfo.h"
#include "engine/object/ObjectId.h"

namespace engine {

class Object;

/// Deep-copies serialized fields (records, lists and persistent-call data included). A reference to an
/// object in the remap table goes to its copy; any other reference is kept. Run-time-only fields are
/// not copied (the copy keeps its own).
class FieldCloner {
public:
    /// Original id to copy id, for every object and component of the tree being copied.
    using RemapTable = std::map<ObjectId, ObjectId>;

    explicit FieldCloner(const RemapTable& table) : table_(table) {}

    /// Copies every serialized field of `from` into `to`; raises `ArgumentError` when their types differ.
    void CopyObject(const Object& from, Object& to) const;
    /// Copies one value of `type`.
    void CopyValue(const FieldType& type, const void* from, void* to) const;
    /// The id a reference to `id` takes in the copy.
    ObjectId Remap(ObjectId id) const;

private:
    const RemapTable& table_;
};

}  // namespace engine
