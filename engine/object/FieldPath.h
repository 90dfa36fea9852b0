// Field paths ("speed", "tint.a", "phases[0].entries[1].time"): reaching one serialized value by name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/FieldInfo.h"

namespace engine {

class Object;
class TypeInfo;

/// One value inside an object: its type and its address.
struct FieldCursor {
    const FieldType* type = nullptr;
    void* address = nullptr;
};

/// A parsed path of field names, list indices (`[i]`) and value components (`.x` .. `.w` of vectors and
/// quaternions, `.r` .. `.a` of colours, `.x`, `.y`, `.width`, `.height` of rects).
class FieldPath {
public:
    /// Parses `path` against `type`'s serialized fields; raises `ArgumentError` naming the first step that
    /// is not there, is run-time-only, or does not fit the value before it.
    static FieldPath Parse(const TypeInfo& type, std::string_view path);

    /// The type of the value the path ends at.
    const FieldType& get_leafType() const noexcept { return *leaf_; }
    /// The last named field on the path (the list a trailing index reaches into, the vector a trailing
    /// component belongs to).
    const FieldInfo& get_leafField() const noexcept;
    /// The path's value inside `object` (an instance of the parsed type); raises `IndexOutOfRangeError`
    /// when a list is shorter than an index.
    FieldCursor Resolve(Object& object) const;

private:
    enum class StepKind { Field, Index, Part };
    struct Step {
        StepKind kind;
        const FieldInfo* field = nullptr;
        size_t index = 0;
    };

    std::vector<Step> steps_;
    const FieldType* leaf_ = nullptr;
};

/// Deep equality of two values of one field type (floats by value, references by id).
bool FieldValuesEqual(const FieldType& type, const void* a, const void* b);

/// Escapes one JSON-pointer token ("~" to "~0", "/" to "~1").
std::string JsonPointerToken(std::string_view name);

}  // namespace engine
