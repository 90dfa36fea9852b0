// JsonFieldWriter: serialized fields to JSON in the content encodings, leaving out default values.
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/object/FieldInfo.h"

namespace engine {

class Object;

/// A finite float as the JSON number of the shortest decimal that reads back to it ("0.1", not the
/// float's exact binary value).
nlohmann::ordered_json ShortestJsonFloat(float value);

/// Writes what `JsonFieldReader` reads. Floats are written as the shortest text that reads back to the
/// same float; infinities as "Infinity"/"-Infinity"; a NaN raises `FormatError`.
class JsonFieldWriter {
public:
    using Json = nlohmann::ordered_json;
    /// The reference value for a live object (`{"ref": id}` or `{"asset": path}`); may raise.
    using Namer = std::function<Json(const Object& object)>;

    void set_namer(Namer value) { namer_ = std::move(value); }
    /// When set, every serialized field is written, also those equal to their defaults.
    void set_writeDefaults(bool value) noexcept { writeDefaults_ = value; }

    /// An object of `object`'s serialized fields (bases first, registration order, run-time-only ones left
    /// out) that differ from a new instance of its type (all of them when the type cannot be made).
    Json WriteObject(const Object& object) const;
    /// One value of `type`.
    Json WriteValue(const FieldType& type, const void* value) const;

private:
    Json WriteFields(const std::vector<const FieldInfo*>& fields, const void* self,
                     const void* defaults) const;

    Namer namer_;
    bool writeDefaults_ = false;
};

}  // namespace engine
