// Variant: one argument of a message sent by name (none, bool, int, float, double, text or object).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/object/Ref.h"

namespace engine {

class Object;
class TypeInfo;

/// What a `Variant` holds; also the kind of a by-name method's parameter.
enum class VariantKind : uint8_t { None, Bool, Int32, Float, Double, String, Object };

/// The kind's name as messages print it ("Int32", "String" ...).
const char* VariantKindName(VariantKind kind) noexcept;

/// A message argument. Constructors are explicit and exact: an `int` is Int32, a `float` Float; other
/// arithmetic types do not convert.
class Variant {
public:
    Variant() = default;
    explicit Variant(bool value) : kind_(VariantKind::Bool), bool_(value) {}
    explicit Variant(int32_t value) : kind_(VariantKind::Int32), int_(value) {}
    explicit Variant(float value) : kind_(VariantKind::Float), float_(value) {}
    explicit Variant(double value) : kind_(VariantKind::Double), double_(value) {}
    explicit Variant(std::string value) : kind_(VariantKind::String), string_(std::move(value)) {}
    explicit Variant(const char* value) : kind_(VariantKind::String), string_(value) {}
    /// An object argument; its runtime type is taken now (the static type when the object is dead,
    /// none for a null handle).
    template <typename T>
    explicit Variant(const Ref<T>& value)
        : kind_(VariantKind::Object), object_(value.get_id()), objectType_(TypeOfRef(value)) {}
    template <typename T>
    Variant(T) = delete;

    VariantKind get_kind() const noexcept { return kind_; }
    bool IsNone() const noexcept { return kind_ == VariantKind::None; }

    /// The value; each raises `InvalidCastError` when the variant holds another kind.
    bool AsBool() const;
    int32_t AsInt32() const;
    float AsFloat() const;
    double AsDouble() const;
    const std::string& AsString() const;
    Ref<Object> AsObject() const;
    /// The object argument's runtime type, or null for a null object (and for non-object kinds).
    const TypeInfo* get_objectType() const noexcept { return objectType_; }

    /// Same kind and value (objects by handle equality).
    bool operator==(const Variant& other) const;

private:
    template <typename T>
    static const TypeInfo* TypeOfRef(const Ref<T>& value) {
        if (value.get_id().IsNone()) {
            return nullptr;
        }
        return LiveTypeOr(value.get_id(), &T::StaticType());
    }
    static const TypeInfo* LiveTypeOr(ObjectId id, const TypeInfo* fallback) noexcept;

    VariantKind kind_ = VariantKind::None;
    bool bool_ = false;
    int32_t int_ = 0;
    float float_ = 0;
    double double_ = 0;
    std::string string_;
    ObjectId object_;
    const TypeInfo* objectType_ = nullptr;
};

}  // namespace engine
