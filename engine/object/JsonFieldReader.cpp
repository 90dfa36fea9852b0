// Strict reading of serialized fields from JSON.
#include "engine/object/JsonFieldReader.h"

#include <cmath>
#include <limits>

#include "engine/base/NumberText.h"
#include "engine/object/Component.h"
#include "engine/object/FieldPath.h"
#include "engine/object/GameObject.h"
#include "engine/object/Object.h"
#include "engine/object/ProjectSettings.h"

namespace engine {

// Walks a JSON value and a field's type description side by side and writes the result into
// memory. Objects and records go through ReadFields, which looks up each JSON key and hands its
// value to ReadValue; that converts by kind and recurses for lists and nested records. The pointer
// text grows by one step per level, so Fail can name the exact place. A fault throws and nothing
// is rolled back. References need the resolver set beforehand; the locator is optional and only
// adds a location to errors.
std::string DescribeJson(const nlohmann::ordered_json& json) {
    switch (json.type()) {
        case nlohmann::ordered_json::value_t::null:
            return "null";
        case nlohmann::ordered_json::value_t::boolean:
            return "a boolean";
        case nlohmann::ordered_json::value_t::string:
            return "a string";
        case nlohmann::ordered_json::value_t::array:
            return "an array";
        case nlohmann::ordered_json::value_t::object:
            return "an object";
        case nlohmann::ordered_json::value_t::number_float:
            return "a fractional number";
        // Signed and unsigned integers both end here. Fractions have their own text, so 2.0 given
        // to an integer field reads "expected an integer, found a fractional number".
        default:
            return "a number";
    }
}

// The token is escaped before it is joined, so a slash inside a key is not taken for another
// level.
std::string JsonPointerChild(const std::string& pointer, std::string_view token) {
    return pointer + "/" + JsonPointerToken(token);
}

// Digits need no escaping, so the index is appended as it is: "/items" and 2 give "/items/2".
std::string JsonPointerChild(const std::string& pointer, size_t index) {
    return pointer + "/" + NumberText::Format(index);
}

// Does not return, which is why callers carry on after it without a return of their own. The
// locator runs only here, so successful reads never pay for finding a location.
void JsonFieldReader::Fail(const std::string& pointer, const std::string& detail) const {
    throw FieldReadError(locator_ ? locator_(pointer) : std::string(), pointer, detail);
}

// Looks fields up through the object's run-time type, so a reference to a base class still reaches
// the fields of the actual class. The address passed on is that of the Object base, and field
// addresses are worked out from it.
void JsonFieldReader::ReadObject(Object& object, const Json& fields, const std::string& pointer) const {
    const TypeInfo& type = object.GetType();
    ReadFields([&type](const std::string& name) { return type.FindField(name); }, type.get_name(),
               static_cast<void*>(&object), fields, pointer);
}

// Shared by objects and records, which differ only in the lookup they pass as `find`. `owner`
// serves error texts alone, and `self` must be the instance that the found fields belong to.
void JsonFieldReader::ReadFields(const std::function<const FieldInfo*(const std::string&)>& find,
                                 const std::string& owner, void* self, const Json& fields,
                                 const std::string& pointer) const {
    if (!fields.is_object()) {
        Fail(pointer, "expected an object of fields of '" + owner + "', found " + DescribeJson(fields));
    }
    // The loop runs over the JSON members, not over the type's fields, so an absent field is
    // simply never touched. Ordered JSON keeps insertion order, which decides which fields are
    // already written when a later one fails.
    for (const auto& [name, value] : fields.items()) {
        const std::string at = JsonPointerChild(pointer, name);
        const FieldInfo* field = find(name);
        if (field == nullptr) {
            Fail(at, "'" + owner + "' has no field '" + name + "'");
        }
        // Tested before the address is taken, so a refused field keeps its value.
        if (field->get_runtimeOnly()) {
            Fail(at, "'" + name + "' of '" + owner + "' is a run-time-only field");
        }
        ReadValue(field->get_type(), field->Address(self), value, at);
    }
}

// Reads at double precision first so that overflow can be told apart from an infinity that was
// asked for.
float JsonFieldReader::ReadFloat(const Json& json, const std::string& pointer) const {
    const double value = ReadDouble(json, pointer);
    const float narrowed = static_cast<float>(value);
    // 1e39 is finite as a double but becomes infinite as a float, so it is refused. The text
    // "Infinity" is already infinite before narrowing and passes.
    if (std::isfinite(value) && !std::isfinite(narrowed)) {
        Fail(pointer, "the number is out of range for a float");
    }
    return narrowed;
}

double JsonFieldReader::ReadDouble(const Json& json, const std::string& pointer) const {
    // Integers count as numbers too, so 3 is as good as 3.0 for a float or double field.
    if (json.is_number()) {
        return json.get<double>();
    }
    if (json.is_string()) {
        const std::string& text = json.get_ref<const std::string&>();
        // JSON has no literal for infinity, so it is spelled as a string. The match is exact:
        // "infinity" or "NaN" falls through to the error below.
        if (text == "Infinity") {
            return std::numeric_limits<double>::infinity();
        }
        if (text == "-Infinity") {
            return -std::numeric_limits<double>::infinity();
        }
    }
    Fail(pointer, "expected a number, found " + DescribeJson(json));
}

// `out` must have room for `count` floats. It is filled one number at a time, so a bad later
// number leaves it partly written; callers therefore pass local arrays and assign the field only
// afterwards.
void JsonFieldReader::ReadFloats(const Json& json, const std::string& pointer, float* out, size_t count,
                                 const char* what) const {
    if (!json.is_array() || json.size() != count) {
        Fail(pointer, std::string("expected ") + what + " (an array of " + NumberText::Format(count) +
                          " numbers), found " + DescribeJson(json));
    }
    for (size_t i = 0; i < count; ++i) {
        out[i] = ReadFloat(json[i], JsonPointerChild(pointer, i));
    }
}

Ref<Object> JsonFieldReader::ReadReference(const Json& json, const TypeInfo& target,
                                           const std::string& pointer) const {
    // Null is settled before the resolver is looked at, so empty references can be read even when
    // no resolver is set.
    if (json.is_null()) {
        return Ref<Object>();
    }
    if (!json.is_object()) {
        Fail(pointer,
             "expected a reference ({\"ref\": ..} or {\"asset\": ..}) or null, found " + DescribeJson(json));
    }
    // Calling an empty std::function would throw std::bad_function_call, which carries no pointer
    // into the document.
    if (!resolver_) {
        Fail(pointer, "references cannot be resolved here");
    }
    Ref<Object> found;
    try {
        found = resolver_(json, target);
    } catch (const FieldReadError&) {
        // This error already has its location and pointer; sending it through Fail would wrap a
        // second pair around its message.
        throw;
    } catch (const Exception& error) {
        // Other engine errors know only the reason, so the pointer of the reference is added here.
        Fail(pointer, error.message());
    }
    Object* object = found.Get();
    // An empty result from the resolver is a fault, unlike a written null: a reference that was
    // given must lead to an object.
    if (object == nullptr) {
        Fail(pointer, "the reference names nothing");
    }
    // An object reference given to a component field stands for that object's first such component.
    if (auto* gameObject = dynamic_cast<GameObject*>(object);
        gameObject != nullptr && target.IsA(Component::StaticType())) {
        const Ref<Component> component = gameObject->GetComponent(target);
        // A game object lacking the wanted component is reported instead of quietly becoming an
        // empty reference.
        if (!component) {
            Fail(pointer, "'" + gameObject->get_name() + "' has no " + target.get_name());
        }
        return component;
    }
    // The object's type is not compared with `target` here; the ObjectRef case of ReadValue does
    // that with `accepts`.
    return found;
}

// `value` must point at storage of exactly the type that `type.kind` names, since the casts below
// are unchecked. Most kinds are converted in full before they are stored, but lists and events
// empty their target first, so a fault inside them loses the old contents.
void JsonFieldReader::ReadValue(const FieldType& type, void* value, const Json& json,
                                const std::string& pointer) const {
    // Takes the expectation as a plain C string, so the message is put together only on failure.
    const auto expect = [&](bool ok, const char* what) {
        if (!ok) {
            Fail(pointer, std::string("expected ") + what + ", found " + DescribeJson(json));
        }
    };
    switch (type.kind) {
        case FieldKind::Bool:
            expect(json.is_boolean(), "a boolean");
            *static_cast<bool*>(value) = json.get<bool>();
            return;
        case FieldKind::Int32:
        case FieldKind::Int64: {
            expect(json.is_number_integer(), "an integer");
            const bool is32 = type.kind == FieldKind::Int32;
            // Checked while still unsigned: 9223372036854775808 is one above INT64_MAX and would
            // turn negative when read as int64, slipping past the later checks.
            if (json.is_number_unsigned() && json.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
                Fail(pointer, "the integer is out of range");
            }
            const int64_t number = json.get<int64_t>();
            if (is32) {
                // 2147483648 is refused for an Int32 field but is fine for an Int64 one.
                if (number < INT32_MIN || number > INT32_MAX) {
                    Fail(pointer, "the integer is out of range for an int32");
                }
                *static_cast<int32_t*>(value) = static_cast<int32_t>(number);
            } else {
                *static_cast<int64_t*>(value) = number;
            }
            return;
        }
        case FieldKind::Float:
            *static_cast<float*>(value) = ReadFloat(json, pointer);
            return;
        case FieldKind::Double:
            *static_cast<double*>(value) = ReadDouble(json, pointer);
            return;
        case FieldKind::String:
            expect(json.is_string(), "a string");
            *static_cast<std::string*>(value) = json.get<std::string>();
            return;
        case FieldKind::Enum: {
            const EnumOps& ops = *type.enumOps;
            if (json.is_string()) {
                int64_t number = 0;
                // An enumeration without a name parser accepts integers only; the null test must
                // come first because the call goes through that pointer.
                if (ops.parseName == nullptr || !ops.parseName(json.get_ref<const std::string&>(), number)) {
                    Fail(pointer, "'" + json.get<std::string>() + "' is not a member of the enumeration");
                }
                ops.set(value, number);
                return;
            }
            expect(json.is_number_integer(), "an enumeration member name or an integer");
            // A large unsigned number is replaced by INT64_MAX so that the range test below
            // refuses it. Read directly, 18446744073709551615 would become -1 and pass.
            const int64_t number = json.is_number_unsigned() && json.get<uint64_t>() > INT32_MAX
                                       ? INT64_MAX
                                       : json.get<int64_t>();
            if (number < INT32_MIN || number > INT32_MAX) {
                Fail(pointer, "the integer is out of range for an enumeration");
            }
            // Only the int32 range has been checked for a number; whether it matches a named
            // member is not tested here.
            ops.set(value, number);
            return;
        }
        case FieldKind::Vector2: {
            // Read into locals first, so a bad second number leaves the field as it was. The other
            // fixed-size kinds below work the same way.
            float v[2];
            ReadFloats(json, pointer, v, 2, "a Vector2");
            *static_cast<Vector2*>(value) = Vector2(v[0], v[1]);
            return;
        }
        case FieldKind::Vector3: {
            float v[3];
            ReadFloats(json, pointer, v, 3, "a Vector3");
            *static_cast<Vector3*>(value) = Vector3(v[0], v[1], v[2]);
            return;
        }
        case FieldKind::Vector4: {
            float v[4];
            ReadFloats(json, pointer, v, 4, "a Vector4");
            *static_cast<Vector4*>(value) = Vector4(v[0], v[1], v[2], v[3]);
            return;
        }
        case FieldKind::Quaternion: {
            // Three angles, not four quaternion components: [0, 90, 0] is passed to Euler, and an
            // array of four numbers is refused.
            float v[3];
            ReadFloats(json, pointer, v, 3, "a rotation in Euler degrees");
            *static_cast<Quaternion*>(value) = Quaternion::Euler(v[0], v[1], v[2]);
            return;
        }
        case FieldKind::Color: {
            float v[4];
            ReadFloats(json, pointer, v, 4, "a Color");
            *static_cast<Color*>(value) = Color(v[0], v[1], v[2], v[3]);
            return;
        }
        case FieldKind::Rect: {
            float v[4];
            ReadFloats(json, pointer, v, 4, "a Rect");
            *static_cast<Rect*>(value) = Rect(v[0], v[1], v[2], v[3]);
            return;
        }
        case FieldKind::Bounds: {
            expect(json.is_object(), "Bounds ({\"center\": [x, y, z], \"size\": [x, y, z]})");
            // A missing part reads as zeros and does not keep the field's old value: {"size": [2,
            // 2, 2]} also moves the centre to the origin.
            float center[3] = {0, 0, 0};
            float size[3] = {0, 0, 0};
            for (const auto& [key, part] : json.items()) {
                if (key == "center") {
                    ReadFloats(part, JsonPointerChild(pointer, key), center, 3, "a Vector3");
                } else if (key == "size") {
                    ReadFloats(part, JsonPointerChild(pointer, key), size, 3, "a Vector3");
                } else {
                    Fail(JsonPointerChild(pointer, key), "Bounds have no '" + key + "'");
                }
            }
            *static_cast<Bounds*>(value) =
                Bounds(Vector3(center[0], center[1], center[2]), Vector3(size[0], size[1], size[2]));
            return;
        }
        case FieldKind::LayerMask: {
            if (json.is_number_integer()) {
                const bool tooBig = json.is_number_unsigned() && json.get<uint64_t>() > UINT32_MAX;
                // Anything above UINT32_MAX becomes 4294967296, which the next test refuses, so a
                // huge unsigned value cannot wrap into range.
                const int64_t number = tooBig ? int64_t{UINT32_MAX} + 1 : json.get<int64_t>();
                // Both signed and unsigned spellings of the 32 bits are allowed: -1 and 4294967295
                // give the same mask.
                if (number < INT32_MIN || number > UINT32_MAX) {
                    Fail(pointer, "the layer mask is out of range");
                }
                *static_cast<LayerMask*>(value) =
                    LayerMask(static_cast<int32_t>(static_cast<uint32_t>(number)));
                return;
            }
            expect(json.is_array(), "a list of layer names or an integer");
            // An empty list leaves this at zero, giving a mask with no layers.
            uint32_t bits = 0;
            for (size_t i = 0; i < json.size(); ++i) {
                const std::string at = JsonPointerChild(pointer, i);
                if (!json[i].is_string()) {
                    Fail(at, "expected a layer name, found " + DescribeJson(json[i]));
                }
                const int32_t layer = ProjectSettings::NameToLayer(json[i].get_ref<const std::string&>());
                if (layer < 0) {
                    Fail(at, "no layer is named '" + json[i].get<std::string>() + "'");
                }
                // Bits are merged with OR, so a layer listed twice counts once. The work is done
                // unsigned to keep the top bit out of signed arithmetic.
                bits |= static_cast<uint32_t>(LayerMask::LayerBit(layer));
            }
            *static_cast<LayerMask*>(value) = LayerMask(static_cast<int32_t>(bits));
            return;
        }
        case FieldKind::AnimationCurve: {
            expect(json.is_object(), "a curve ({\"keys\": [[time, value, in, out], ...]})");
            // Keys are gathered here and handed over only after the whole object has been read, so
            // a fault leaves the old curve in place. An object without "keys" sets an empty curve.
            std::vector<Keyframe> keys;
            for (const auto& [key, part] : json.items()) {
                const std::string at = JsonPointerChild(pointer, key);
                if (key == "pre" || key == "post") {
                    // The value is checked but stored nowhere; it only has to be the one supported
                    // mode.
                    if (!part.is_string() || part.get_ref<const std::string&>() != "Clamp") {
                        Fail(at, "only \"Clamp\" is supported");
                    }
                } else if (key == "keys") {
                    if (!part.is_array()) {
                        Fail(at, "expected an array of keys, found " + DescribeJson(part));
                    }
                    for (size_t i = 0; i < part.size(); ++i) {
                        const Json& entry = part[i];
                        const std::string keyAt = JsonPointerChild(at, i);
                        if (!entry.is_array() || (entry.size() != 4 && entry.size() != 5)) {
                            Fail(keyAt, "expected [time, value, inTangent, outTangent(, tangentMode)]");
                        }
                        Keyframe frame(ReadFloat(entry[0], JsonPointerChild(keyAt, 0)),
                                       ReadFloat(entry[1], JsonPointerChild(keyAt, 1)),
                                       ReadFloat(entry[2], JsonPointerChild(keyAt, 2)),
                                       ReadFloat(entry[3], JsonPointerChild(keyAt, 3)));
                        // ReadFloat lets "Infinity" through, so time and value need this extra
                        // test. The tangents are not tested and may be infinite.
                        if (!std::isfinite(frame.time) || !std::isfinite(frame.value)) {
                            Fail(keyAt, "a key's time and value must be finite");
                        }
                        if (entry.size() == 5) {
                            int32_t mode = 0;
                            // Goes through ReadValue to get the Int32 checks and error texts, so
                            // 1.5 or an oversized mode is refused at pointer step 4 of the key.
                            ReadValue(FieldTypeOf<int32_t>(), &mode, entry[4], JsonPointerChild(keyAt, 4));
                            frame.tangentMode = mode;
                        }
                        keys.push_back(frame);
                    }
                } else {
                    Fail(at, "a curve has no '" + key + "'");
                }
            }
            static_cast<AnimationCurve*>(value)->set_keys(std::move(keys));
            return;
        }
        case FieldKind::ObjectRef: {
            const Ref<Object> object = ReadReference(json, type.refOps->target(), pointer);
            // The resolver may return an object of another type, so this is tested before storing.
            // An empty reference skips the test.
            if (object && !type.refOps->accepts(*object)) {
                Fail(pointer, "expected a " + type.refOps->target().get_name() + ", the reference names a " +
                                  object->GetType().get_name());
            }
            // The field is given the object's id; a written null takes the same path with the id
            // of an empty reference.
            type.refOps->set(value, object.get_id());
            return;
        }
        case FieldKind::Record: {
            const RecordInfo& record = type.record();
            // The record's own storage serves as `self`, so fields the JSON leaves out keep what
            // the record held before.
            ReadFields([&record](const std::string& name) { return record.FindField(name); },
                       record.get_name(), value, json, pointer);
            return;
        }
        case FieldKind::List: {
            expect(json.is_array(), "an array");
            const ListOps& ops = *type.listOps;
            // Dropping the old items first makes every element start anew. With a single resize, a
            // record whose JSON omits a field would keep the value of the item formerly at that
            // index.
            ops.resize(value, 0);
            ops.resize(value, json.size());
            for (size_t i = 0; i < json.size(); ++i) {
                // The list is already at its final length, so no resize happens while element
                // addresses are in use. Nested lists and records recurse from here.
                ReadValue(ops.element(), ops.at(value, i), json[i], JsonPointerChild(pointer, i));
            }
            return;
        }
        case FieldKind::Event: {
            expect(json.is_array(), "an array of listeners ([{\"target\": .., \"method\": ..}])");
            const EventOps& ops = *type.eventOps;
            // The array replaces the existing listeners instead of adding to them, and [] leaves
            // none. If entry 2 is faulty, entries 0 and 1 have already been added.
            ops.clear(value);
            for (size_t i = 0; i < json.size(); ++i) {
                const Json& entry = json[i];
                const std::string at = JsonPointerChild(pointer, i);
                if (!entry.is_object()) {
                    Fail(at, "expected a listener ({\"target\": .., \"method\": ..}), found " +
                                 DescribeJson(entry));
                }
                // Collected first and added after the loop, because "target" and "method" may come
                // in either order.
                Ref<Object> target;
                std::string method;
                bool hasMethod = false;
                for (const auto& [key, part] : entry.items()) {
                    if (key == "target") {
                        // The wanted type is plain Object, so a game object stays itself and is
                        // not swapped for one of its components.
                        target = ReadReference(part, Object::StaticType(), JsonPointerChild(at, key));
                    } else if (key == "method") {
                        if (!part.is_string() || part.get_ref<const std::string&>().empty()) {
                            Fail(JsonPointerChild(at, key), "expected a method name");
                        }
                        method = part.get<std::string>();
                        hasMethod = true;
                    } else {
                        Fail(JsonPointerChild(at, key), "a listener has no '" + key + "'");
                    }
                }
                // The method is required but the target is not: {"method": "Open"} is added with
                // the id of an empty reference.
                if (!hasMethod) {
                    Fail(at, "the listener names no method");
                }
                ops.add(value, target.get_id(), method);
            }
            return;
        }
    }
}

}  // namespace engine
