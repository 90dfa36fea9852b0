// FieldBinder: binds a field path of a type to typed setters and getters (animated properties).
#pragma once

#include <optional>
#include <string_view>

#include "engine/object/FieldPath.h"
#include "engine/object/Ref.h"

namespace engine {

class Object;
class TypeInfo;

/// A bound float, int, bool or object field (or a float part of a vector or colour).
class FieldBinding {
public:
    explicit FieldBinding(FieldPath path) : path_(std::move(path)) {}

    /// Float, Int32, Bool or ObjectRef.
    FieldKind get_kind() const noexcept { return path_.get_leafType().kind; }

    /// Each setter and getter needs the matching kind (else `InvalidCastError`) and an object of the bound
    /// type; a setter then calls the target's `OnFieldWritten`.
    void SetFloat(Object& target, float value) const;
    void SetInt(Object& target, int32_t value) const;
    void SetBool(Object& target, bool value) const;
    /// Raises `InvalidCastError` when `value` is not of the field's object type.
    void SetObject(Object& target, Ref<Object> value) const;
    float GetFloat(Object& target) const;
    int32_t GetInt(Object& target) const;
    bool GetBool(Object& target) const;
    Ref<Object> GetObject(Object& target) const;

private:
    void* Address(Object& target, FieldKind kind) const;

    FieldPath path_;
};

/// Resolves property names of animation bindings.
class FieldBinder {
public:
    /// The binding for `path` on `type`, or none when the path does not exist or ends at a kind that
    /// cannot be animated.
    static std::optional<FieldBinding> Bind(const TypeInfo& type, std::string_view path);
};

}  // namespace engine
