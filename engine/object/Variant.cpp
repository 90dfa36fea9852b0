// Variant accessors: each names the kind it found when asked for another.
#include "engine/object/Variant.h"

#include <string>

#include "engine/base/Exception.h"
#include "engine/object/Object.h"

namespace engine {
namespace {

// Reads a Variant back strictly by kind: each accessor compares the stored kind with its own and
// raises InvalidCastError on a mismatch, naming both the accessor and the kind held. Nothing is
// converted, so an Int32 cannot be read as a Float. Equality follows the same rule and compares
// only the member that the kind selects.
[[noreturn]] void ThrowWrongKind(const char* accessor, VariantKind held) {
    throw InvalidCastError(std::string("Variant::") + accessor + ": the variant holds " +
                           VariantKindName(held));
}

}  // namespace

const char* VariantKindName(VariantKind kind) noexcept {
    switch (kind) {
        case VariantKind::None:
            return "None";
        case VariantKind::Bool:
            return "Bool";
        case VariantKind::Int32:
            return "Int32";
        case VariantKind::Float:
            return "Float";
        case VariantKind::Double:
            return "Double";
        case VariantKind::String:
            return "String";
        case VariantKind::Object:
            return "Object";
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return "None";
}

bool Variant::AsBool() const {
    if (kind_ != VariantKind::Bool) {
        ThrowWrongKind("AsBool", kind_);
    }
    return bool_;
}

int32_t Variant::AsInt32() const {
    if (kind_ != VariantKind::Int32) {
        ThrowWrongKind("AsInt32", kind_);
    }
    return int_;
}

float Variant::AsFloat() const {
    if (kind_ != VariantKind::Float) {
        ThrowWrongKind("AsFloat", kind_);
    }
    return float_;
}

double Variant::AsDouble() const {
    if (kind_ != VariantKind::Double) {
        ThrowWrongKind("AsDouble", kind_);
    }
    return double_;
}

// The reference points into this variant, so it must not outlive the variant.
const std::string& Variant::AsString() const {
    if (kind_ != VariantKind::String) {
        ThrowWrongKind("AsString", kind_);
    }
    return string_;
}

Ref<Object> Variant::AsObject() const {
    if (kind_ != VariantKind::Object) {
        ThrowWrongKind("AsObject", kind_);
    }
    // The variant keeps only an id, so the handle is made anew on each call and may name an object
    // that has since died.
    return Ref<Object>(object_);
}

bool Variant::operator==(const Variant& other) const {
    // Kinds must match first, so Int32 1 and Float 1.0 differ.
    if (kind_ != other.kind_) {
        return false;
    }
    switch (kind_) {
        case VariantKind::None:
            return true;
        case VariantKind::Bool:
            return bool_ == other.bool_;
        case VariantKind::Int32:
            return int_ == other.int_;
        case VariantKind::Float:
            // Floating-point comparison is exact, and a NaN is unequal even to itself.
            return float_ == other.float_;
        case VariantKind::Double:
            return double_ == other.double_;
        case VariantKind::String:
            return string_ == other.string_;
        case VariantKind::Object:
            // The recorded objectType_ takes no part in equality.
            return Ref<Object>(object_) == Ref<Object>(other.object_);
    }
    return false;
}

// A live object reports its runtime type through the virtual GetType, which may be more derived
// than the handle's static type. An id that finds no object yields the fallback.
const TypeInfo* Variant::LiveTypeOr(ObjectId id, const TypeInfo* fallback) noexcept {
    const Object* object = ObjectTable::Find(id);
    return object != nullptr ? &object->GetType() : fallback;
}

}  // namespace engine
