// Deep copies of serialized fields with reference remapping.
#include "engine/object/FieldCloner.h"

#include "engine/base/Exception.h"
#include "engine/object/Object.h"

namespace engine {
namespace {

// Copies an object field by field: CopyObject walks the type's fields and CopyValue picks the copy
// by kind, calling itself for records and list elements. Plain values are assigned, while object
// references and event targets pass through Remap. The table should hold the whole tree's ids
// before copying starts, because an id it lacks is kept as it is.
template <typename T>
void Assign(const void* from, void* to) {
    *static_cast<T*>(to) = *static_cast<const T*>(from);
}

}  // namespace

// With a table that maps 5 to 9, a reference to 5 becomes 9 and a reference to 7 stays 7, still
// pointing outside the copied tree.
ObjectId FieldCloner::Remap(ObjectId id) const {
    const auto found = table_.find(id);
    return found != table_.end() ? found->second : id;
}

void FieldCloner::CopyObject(const Object& from, Object& to) const {
    const TypeInfo& type = from.GetType();
    // Types are compared by the address of their TypeInfo, so an object of a derived type is
    // refused as well.
    if (&type != &to.GetType()) {
        throw ArgumentError("FieldCloner::CopyObject: a '" + type.get_name() + "' cannot be copied into a '" +
                            to.GetType().get_name() + "'");
    }
    for (const FieldInfo* field : type.GetAllFields()) {
        if (!field->get_runtimeOnly()) {
            CopyValue(field->get_type(), field->Address(static_cast<const void*>(&from)),
                      field->Address(static_cast<void*>(&to)));
        }
    }
}

void FieldCloner::CopyValue(const FieldType& type, const void* from, void* to) const {
    switch (type.kind) {
        case FieldKind::Bool:
            return Assign<bool>(from, to);
        case FieldKind::Int32:
            return Assign<int32_t>(from, to);
        case FieldKind::Int64:
            return Assign<int64_t>(from, to);
        case FieldKind::Float:
            return Assign<float>(from, to);
        case FieldKind::Double:
            return Assign<double>(from, to);
        case FieldKind::String:
            return Assign<std::string>(from, to);
        case FieldKind::Enum:
            // The enum's storage type is not known here, so the value travels through the type's
            // own get and set.
            type.enumOps->set(to, type.enumOps->get(from));
            return;
        case FieldKind::Vector2:
            return Assign<Vector2>(from, to);
        case FieldKind::Vector3:
            return Assign<Vector3>(from, to);
        case FieldKind::Vector4:
            return Assign<Vector4>(from, to);
        case FieldKind::Quaternion:
            return Assign<Quaternion>(from, to);
        case FieldKind::Color:
            return Assign<Color>(from, to);
        case FieldKind::Rect:
            return Assign<Rect>(from, to);
        case FieldKind::Bounds:
            return Assign<Bounds>(from, to);
        case FieldKind::LayerMask:
            return Assign<LayerMask>(from, to);
        case FieldKind::AnimationCurve:
            return Assign<AnimationCurve>(from, to);
        case FieldKind::ObjectRef: {
            const ObjectId mapped = Remap(type.refOps->get(from));
            // The mapped object is looked up and tested against the field's type, so the copies
            // must already be in ObjectTable; a missing or unfitting target leaves an empty
            // reference.
            const Object* target = ObjectTable::Find(mapped);
            type.refOps->set(to, target != nullptr && type.refOps->accepts(*target) ? mapped : ObjectId{});
            return;
        }
        case FieldKind::Record:
            for (const FieldInfo& field : type.record().get_fields()) {
                // Nested fields carry their own run-time-only mark, so it is tested again at each
                // level.
                if (!field.get_runtimeOnly()) {
                    CopyValue(field.get_type(), field.Address(from), field.Address(to));
                }
            }
            return;
        case FieldKind::List: {
            const ListOps& ops = *type.listOps;
            const size_t size = ops.size(from);
            // Emptying first makes the second resize build new elements. With 5 old elements and 2
            // in the source, the list goes 5, 0, 2; going straight to 2 would keep old
            // run-time-only values that CopyValue skips.
            ops.resize(to, 0);
            ops.resize(to, size);
            for (size_t i = 0; i < size; ++i) {
                // The const_cast serves the accessor, which takes a mutable pointer; the source
                // element is only read.
                CopyValue(ops.element(), ops.at(const_cast<void*>(from), i), ops.at(to, i));
            }
            return;
        }
        case FieldKind::Event:
            // The copy comes first and the remap then works on it alone, so the source event keeps
            // its original ids.
            type.eventOps->copy(to, from);
            type.eventOps->remap(to, [this](ObjectId id) { return Remap(id); });
            return;
    }
}

}  // namespace engine
