// JsonFieldReader: fills serialized fields from JSON values, strictly, naming the JSON pointer of a fault.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/base/Exception.h"
#include "engine/object/FieldInfo.h"
#include "engine/object/Ref.h"

namespace engine {

/// Pointer text of `parent` extended by one object key (escaped) or array index.
std::string JsonPointerChild(const std::string& parent, std::string_view key);
std::string JsonPointerChild(const std::string& parent, size_t index);

/// "a string", "an array" ...: how error texts name what a value is.
std::string DescribeJson(const nlohmann::ordered_json& value);

class Object;
class TypeInfo;

/// A field value that cannot be read: `pointer` is where it is in the document, `detail` what is wrong;
/// the message is "<location><pointer>: <detail>", the location coming from the reader's locator.
class FieldReadError : public FormatError {
public:
    FieldReadError(const std::string& location, std::string pointer, std::string detail)
        : FormatError(location + pointer + ": " + detail),
          pointer_(std::move(pointer)),
          detail_(std::move(detail)) {}
    const std::string& get_pointer() const noexcept { return pointer_; }
    const std::string& get_detail() const noexcept { return detail_; }

private:
    std::string pointer_;
    std::string detail_;
};

/// Reads values in the content encodings: literals, `[x, y(, z(, w))]` vectors, Euler-degree rotations,
/// `[r, g, b, a]` colours, `[x, y, width, height]` rects, `{"center", "size"}` bounds, layer-name lists or
/// an int for masks, `{"keys", "pre", "post"}` curves, objects of fields for records, arrays for lists,
/// `[{"target", "method"}]` for persistent events, enum member names or ints, and references through
/// the resolver. Unknown fields, run-time-only fields and wrong kinds are errors.
class JsonFieldReader {
public:
    using Json = nlohmann::ordered_json;
    /// Turns a reference value (anything but null) into the object it names for a field of type `target`,
    /// or raises `FormatError` whose message says why not.
    using Resolver = std::function<Ref<Object>(const Json& value, const TypeInfo& target)>;
    /// Gives the "file:line:col: " prefix for a JSON pointer ("" when not known).
    using Locator = std::function<std::string(const std::string& pointer)>;

    void set_resolver(Resolver value) { resolver_ = std::move(value); }
    void set_locator(Locator value) { locator_ = std::move(value); }

    /// Reads the JSON object `fields` into `object`'s serialized fields (those of its class and bases);
    /// fields it does not name keep their values. `pointer` is where `fields` is in the document.
    /// Raises `FieldReadError` at the first fault (fields before it are already written).
    void ReadObject(Object& object, const Json& fields, const std::string& pointer) const;
    /// Reads one value of `type` at `value` (a field, a list element or a path's target).
    void ReadValue(const FieldType& type, void* value, const Json& json, const std::string& pointer) const;

private:
    [[noreturn]] void Fail(const std::string& pointer, const std::string& detail) const;
    void ReadFields(const std::function<const FieldInfo*(const std::string&)>& find, const std::string& owner,
                    void* self, const Json& fields, const std::string& pointer) const;
    float ReadFloat(const Json& json, const std::string& pointer) const;
    double ReadDouble(const Json& json, const std::string& pointer) const;
    void ReadFloats(const Json& json, const std::string& pointer, float* out, size_t count,
                    const char* what) const;
    Ref<Object> ReadReference(const Json& json, const TypeInfo& target, const std::string& pointer) const;

    Resolver resolver_;
    Locator locator_;
};

}  // namespace engine
