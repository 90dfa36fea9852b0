// Typed access to bound fields.
#include "engine/object/FieldBinder.h"

#include "engine/base/Exception.h"
#include "engine/object/Object.h"

namespace engine {

// Parses a property path once into a binding, then reads or writes that field on whichever object
// is passed in. Bind lets through four leaf kinds and gives none for the rest; every typed getter
// and setter goes through Address, which checks the kind before the pointer is cast. Setters end
// by notifying the target.
std::optional<FieldBinding> FieldBinder::Bind(const TypeInfo& type, std::string_view path) {
    try {
        FieldPath parsed = FieldPath::Parse(type, path);
        switch (parsed.get_leafType().kind) {
            case FieldKind::Float:
            case FieldKind::Int32:
            case FieldKind::Bool:
            case FieldKind::ObjectRef:
                return FieldBinding(std::move(parsed));
            default:
                return std::nullopt;
        }
    } catch (const ArgumentError&) {
        // A path that does not parse counts as no binding; exceptions of other types still reach
        // the caller.
        return std::nullopt;
    }
}

void* FieldBinding::Address(Object& target, FieldKind kind) const {
    // The callers cast the returned void pointer by kind alone, so a mismatch has to stop here:
    // SetInt on a Float field would otherwise store integer bits in a float.
    if (get_kind() != kind) {
        throw InvalidCastError(std::string("FieldBinding: the field holds ") + FieldKindName(get_kind()) +
                               ", not " + FieldKindName(kind));
    }
    // Resolved on each call, since the address belongs to one target while the binding holds just
    // the path.
    return path_.Resolve(target).address;
}

void FieldBinding::SetFloat(Object& target, float value) const {
    *static_cast<float*>(Address(target, FieldKind::Float)) = value;
    // Comes after the store, so the target's hook sees the new value.
    target.OnFieldWritten();
}

void FieldBinding::SetInt(Object& target, int32_t value) const {
    *static_cast<int32_t*>(Address(target, FieldKind::Int32)) = value;
    target.OnFieldWritten();
}

void FieldBinding::SetBool(Object& target, bool value) const {
    *static_cast<bool*>(Address(target, FieldKind::Bool)) = value;
    target.OnFieldWritten();
}

void FieldBinding::SetObject(Object& target, Ref<Object> value) const {
    void* address = Address(target, FieldKind::ObjectRef);
    const RefOps& ops = *path_.get_leafType().refOps;
    const Object* object = value.Get();
    // Checked before the store, so a refused object leaves the field and the target untouched. A
    // reference that gives null skips the check and clears the field.
    if (object != nullptr && !ops.accepts(*object)) {
        throw InvalidCastError("FieldBinding: a '" + object->GetType().get_name() + "' is not a '" +
                               ops.target().get_name() + "'");
    }
    ops.set(address, object != nullptr ? value.get_id() : ObjectId{});
    target.OnFieldWritten();
}

float FieldBinding::GetFloat(Object& target) const {
    return *static_cast<const float*>(Address(target, FieldKind::Float));
}

int32_t FieldBinding::GetInt(Object& target) const {
    return *static_cast<const int32_t*>(Address(target, FieldKind::Int32));
}

bool FieldBinding::GetBool(Object& target) const {
    return *static_cast<const bool*>(Address(target, FieldKind::Bool));
}

Ref<Object> FieldBinding::GetObject(Object& target) const {
    return Ref<Object>(path_.get_leafType().refOps->get(Address(target, FieldKind::ObjectRef)));
}

}  // namespace engine
