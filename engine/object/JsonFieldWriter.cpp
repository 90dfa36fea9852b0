// Writing serialized fields as JSON.
#include "engine/object/JsonFieldWriter.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <system_error>

#include "engine/base/Exception.h"
#include "engine/object/FieldPath.h"
#include "engine/object/Object.h"
#include "engine/object/ProjectSettings.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Turns the serialized fields of an object into ordered JSON. WriteObject picks the instance to
// compare against and hands both to WriteFields, which skips run-time-only fields and those equal
// to their defaults and passes each remaining one to WriteValue. WriteValue switches on the
// field's kind and comes back to WriteFields for records and to itself for list elements, so
// nested data takes the same path. Each float goes through FloatJson, where NaN throws and
// infinities become strings. References to live objects need the namer to be set before writing.
Json FloatJson(float value) {
    if (std::isnan(value)) {
        throw FormatError("JsonFieldWriter: NaN cannot be written");
    }
    if (std::isinf(value)) {
        return Json(value > 0 ? "Infinity" : "-Infinity");
    }
    return ShortestJsonFloat(value);
}

// Doubles follow FloatJson's rules for NaN and infinity, but go to the JSON library as they are,
// since no narrower type has to be read back from them.
Json DoubleJson(double value) {
    if (std::isnan(value)) {
        throw FormatError("JsonFieldWriter: NaN cannot be written");
    }
    if (std::isinf(value)) {
        return Json(value > 0 ? "Infinity" : "-Infinity");
    }
    return Json(value);
}

Json Floats(std::initializer_list<float> values) {
    Json array = Json::array();
    for (float value : values) {
        array.push_back(FloatJson(value));
    }
    return array;
}

}  // namespace

// Stored as the double the shortest decimal spells, so the JSON text shows that decimal.
Json ShortestJsonFloat(float value) {
    char text[32];
    // Without a precision argument, to_chars gives the shortest text that reads back to the same
    // float, and 32 characters are ample for it. For 0.1f the text is "0.1", which parses to the
    // double 0.1; converting the float directly would give about 0.10000000149.
    const auto written = std::to_chars(text, text + sizeof(text), value);
    double shortest = 0.0;
    // The text has no terminating zero, so written.ptr marks where it ends.
    std::from_chars(text, written.ptr, shortest);
    return Json(shortest);
}

Json JsonFieldWriter::WriteObject(const Object& object) const {
    const TypeInfo& type = object.GetType();
    // Owns the comparison instance until WriteFields has returned, since that only gets a raw
    // pointer into it. It stays null when defaults are to be written too or the type cannot be
    // created, and then nothing is left out for being equal.
    std::unique_ptr<Object> defaults;
    if (!writeDefaults_ && type.get_canCreate()) {
        defaults = type.CreateInstance();
    }
    return WriteFields(type.GetAllFields(), static_cast<const void*>(&object),
                       defaults != nullptr ? static_cast<const void*>(defaults.get()) : nullptr);
}

Json JsonFieldWriter::WriteFields(const std::vector<const FieldInfo*>& fields, const void* self,
                                  const void* defaults) const {
    Json result = Json::object();
    for (const FieldInfo* field : fields) {
        if (field->get_runtimeOnly()) {
            continue;
        }
        // The same field descriptor finds the value in both instances, so self and defaults must
        // point to the same type of data.
        const void* value = field->Address(self);
        if (defaults != nullptr && FieldValuesEqual(field->get_type(), value, field->Address(defaults))) {
            continue;
        }
        // The ordered object keeps insertion order, so the keys come out in the order of the
        // fields list.
        result[field->get_name()] = WriteValue(field->get_type(), value);
    }
    return result;
}

Json JsonFieldWriter::WriteValue(const FieldType& type, const void* value) const {
    switch (type.kind) {
        case FieldKind::Bool:
            return Json(*static_cast<const bool*>(value));
        case FieldKind::Int32:
            return Json(*static_cast<const int32_t*>(value));
        case FieldKind::Int64:
            return Json(*static_cast<const int64_t*>(value));
        case FieldKind::Float:
            return FloatJson(*static_cast<const float*>(value));
        case FieldKind::Double:
            return DoubleJson(*static_cast<const double*>(value));
        case FieldKind::String:
            return Json(*static_cast<const std::string*>(value));
        case FieldKind::Enum: {
            const int64_t number = type.enumOps->get(value);
            std::string name;
            // A number without a name, or an enum without a name function, is written as the
            // integer so that the value is not lost.
            if (type.enumOps->nameOf != nullptr && type.enumOps->nameOf(number, name)) {
                return Json(name);
            }
            return Json(number);
        }
        case FieldKind::Vector2: {
            const auto& v = *static_cast<const Vector2*>(value);
            return Floats({v.x, v.y});
        }
        case FieldKind::Vector3: {
            const auto& v = *static_cast<const Vector3*>(value);
            return Floats({v.x, v.y, v.z});
        }
        case FieldKind::Vector4: {
            const auto& v = *static_cast<const Vector4*>(value);
            return Floats({v.x, v.y, v.z, v.w});
        }
        case FieldKind::Quaternion: {
            // Rotations are written as three Euler angles, not as the four quaternion components.
            const Vector3 euler = static_cast<const Quaternion*>(value)->get_eulerAngles();
            return Floats({euler.x, euler.y, euler.z});
        }
        case FieldKind::Color: {
            const auto& c = *static_cast<const Color*>(value);
            return Floats({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Rect: {
            const auto& r = *static_cast<const Rect*>(value);
            return Floats({r.x, r.y, r.width, r.height});
        }
        case FieldKind::Bounds: {
            const auto& b = *static_cast<const Bounds*>(value);
            const Vector3 center = b.get_center();
            const Vector3 size = b.get_size();
            Json result = Json::object();
            result["center"] = Floats({center.x, center.y, center.z});
            result["size"] = Floats({size.x, size.y, size.z});
            return result;
        }
        case FieldKind::LayerMask: {
            // Unsigned, so that testing the top bit of a negative mask is well defined.
            const auto bits = static_cast<uint32_t>(static_cast<const LayerMask*>(value)->value);
            Json names = Json::array();
            for (int32_t layer = 0; layer < ProjectSettings::kLayerCount; ++layer) {
                if ((bits & (1u << layer)) == 0) {
                    continue;
                }
                const std::string& name = ProjectSettings::GetLayerName(layer);
                // One unnamed layer makes the whole mask a number, and the names gathered so far
                // are dropped. With layers 0 and 2 set and only 0 named, the result is 5, not a
                // list that lacks a layer. An empty mask gives an empty array.
                if (name.empty()) {
                    return Json(static_cast<const LayerMask*>(value)->value);  // an unnamed layer: the number
                }
                names.push_back(name);
            }
            return names;
        }
        case FieldKind::AnimationCurve: {
            Json keys = Json::array();
            for (const Keyframe& key : static_cast<const AnimationCurve*>(value)->get_keys()) {
                Json entry = Floats({key.time, key.value, key.inTangent, key.outTangent});
                // A key has four numbers, or five when its tangent mode is not zero, so the
                // array's length tells the two forms apart.
                if (key.tangentMode != 0) {
                    entry.push_back(key.tangentMode);
                }
                keys.push_back(std::move(entry));
            }
            Json result = Json::object();
            result["keys"] = std::move(keys);
            return result;
        }
        case FieldKind::ObjectRef: {
            // The field holds an id, not a pointer. An id that no longer finds an object is
            // written as null and needs no namer.
            const Object* object = ObjectTable::Find(type.refOps->get(value));
            if (object == nullptr) {
                return Json(nullptr);
            }
            if (!namer_) {
                throw InvalidOperationError("JsonFieldWriter: no namer for the reference to '" +
                                            object->get_name() + "'");
            }
            return namer_(*object);
        }
        case FieldKind::Record: {
            const RecordInfo& record = type.record();
            // WriteFields takes pointers, while the record holds its fields by value. The pointers
            // refer to the record's own list and are used only during this call.
            std::vector<const FieldInfo*> fields;
            for (const FieldInfo& field : record.get_fields()) {
                fields.push_back(&field);
            }
            // Nested fields are compared with the record type's own defaults, not with the
            // enclosing object's. If the object starts with x = 5 and the record with x = 0, a
            // value of 0 differs for the object, so the record is written, but x is left out
            // inside it.
            return WriteFields(fields, value, writeDefaults_ ? nullptr : record.get_defaults());
        }
        case FieldKind::List: {
            const ListOps& ops = *type.listOps;
            Json array = Json::array();
            const size_t size = ops.size(value);
            for (size_t i = 0; i < size; ++i) {
                // Elements are written even when they equal a default, so positions and length
                // survive. The const_cast only satisfies the signature of at; the element is just
                // read.
                array.push_back(WriteValue(ops.element(), ops.at(const_cast<void*>(value), i)));
            }
            return array;
        }
        case FieldKind::Event: {
            const EventOps& ops = *type.eventOps;
            Json array = Json::array();
            const size_t count = ops.count(value);
            for (size_t i = 0; i < count; ++i) {
                ObjectId target;
                std::string method;
                ops.get(value, i, target, method);
                Json entry = Json::object();
                const Object* object = ObjectTable::Find(target);
                // Checked before the call because an empty std::function would throw its own
                // exception. A listener whose target is gone keeps its entry with a null target,
                // so the array has as many entries as the event has listeners.
                if (object != nullptr && !namer_) {
                    throw InvalidOperationError("JsonFieldWriter: no namer for the listener target '" +
                                                object->get_name() + "'");
                }
                entry["target"] = object != nullptr ? namer_(*object) : Json(nullptr);
                entry["method"] = method;
                array.push_back(std::move(entry));
            }
            return array;
        }
    }
    // Reached only by a kind that has no case above.
    return Json(nullptr);
}

}  // namespace engine
