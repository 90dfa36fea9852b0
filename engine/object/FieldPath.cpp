// Field path parsing and resolution, and deep equality of field values.
#include "engine/object/FieldPath.h"

#include "engine/base/Exception.h"
#include "engine/object/Object.h"

namespace engine {
namespace {

// The component names of a value kind, in member order; empty for kinds without parts.
std::vector<std::string_view> PartNames(FieldKind kind) {
    // Parse stores the position of a name in this list as the step's index, and PartAddress turns
    // that index back into a member, so both must keep the same order. For a Color, "a" is entry
    // 3, which PartAddress maps to the address of `a`.
    switch (kind) {
        case FieldKind::Vector2:
            return {"x", "y"};
        case FieldKind::Vector3:
            return {"x", "y", "z"};
        case FieldKind::Vector4:
        case FieldKind::Quaternion:
            return {"x", "y", "z", "w"};
        case FieldKind::Color:
            return {"r", "g", "b", "a"};
        case FieldKind::Rect:
            return {"x", "y", "width", "height"};
        // Bounds lands here too, so a path can end at a Bounds value but cannot reach inside it.
        default:
            return {};
    }
}

// The address of component `part` of the value. `part` must be an index into PartNames for the
// same `kind`; it is not range-checked here, because Parse only makes such steps from names it
// found in that list.
float* PartAddress(FieldKind kind, void* value, size_t part) {
    switch (kind) {
        case FieldKind::Vector2: {
            auto* v = static_cast<Vector2*>(value);
            return part == 0 ? &v->x : &v->y;
        }
        case FieldKind::Vector3: {
            auto* v = static_cast<Vector3*>(value);
            float* parts[] = {&v->x, &v->y, &v->z};
            return parts[part];
        }
        case FieldKind::Vector4: {
            auto* v = static_cast<Vector4*>(value);
            float* parts[] = {&v->x, &v->y, &v->z, &v->w};
            return parts[part];
        }
        case FieldKind::Quaternion: {
            auto* v = static_cast<Quaternion*>(value);
            float* parts[] = {&v->x, &v->y, &v->z, &v->w};
            return parts[part];
        }
        case FieldKind::Color: {
            auto* v = static_cast<Color*>(value);
            float* parts[] = {&v->r, &v->g, &v->b, &v->a};
            return parts[part];
        }
        // Stands for Rect alone, the one remaining kind with part names. A kind added to PartNames
        // needs its own case here, or its memory would be read as a Rect.
        default: {
            auto* v = static_cast<Rect*>(value);
            float* parts[] = {&v->x, &v->y, &v->width, &v->height};
            return parts[part];
        }
    }
}

// Compares with T's own `==`, so for floats and doubles 0.0 equals -0.0 and NaN equals nothing,
// itself included.
template <typename T>
bool Same(const void* a, const void* b) {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

// Walks both lists in step and is bounded by `a` alone, so the callers must pass lists of the same
// length. A NaN on either side makes the values differ, even when a value is compared with itself.
bool SameFloats(std::initializer_list<float> a, std::initializer_list<float> b) {
    auto j = b.begin();
    for (float value : a) {
        if (!(value == *j++)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Keeps the last Field step and passes over Index and Part steps: "tint.a" gives `tint`,
// "phases[0].entries[1]" gives `entries`. It needs a path returned by Parse, whose first step is
// always a field; a path without steps has nothing to return.
const FieldInfo& FieldPath::get_leafField() const noexcept {
    const FieldInfo* field = nullptr;
    for (const Step& step : steps_) {
        if (step.kind == StepKind::Field) {
            field = step.field;
        }
    }
    return *field;
}

// Reads the text once from left to right, with `current` holding the type of the value reached so
// far, which decides what may come next. The steps keep pointers to the FieldInfo entries found on
// the way, so the field lists must stay in place for as long as the path is used.
FieldPath FieldPath::Parse(const TypeInfo& type, std::string_view path) {
    FieldPath parsed;
    const FieldType* current = nullptr;
    // Always throws. The code after each call counts on that, for instance when it uses `field`
    // right after the null check.
    const auto fail = [&](const std::string& why) -> void {
        throw ArgumentError("FieldPath::Parse: '" + std::string(path) + "' on '" + type.get_name() +
                            "': " + why);
    };
    size_t at = 0;
    bool first = true;
    // `|| first` lets an empty path enter the loop once, where it fails as an empty step instead
    // of leaving with no leaf type.
    while (at < path.size() || first) {
        // An index needs a field before it. A path such as "[0]" skips this branch, finds no name
        // before the bracket and fails as an empty step. Indices may follow each other directly
        // when a list's elements are lists.
        if (!first && path[at] == '[') {
            const size_t close = path.find(']', at);
            if (close == std::string_view::npos || current == nullptr || current->kind != FieldKind::List ||
                close == at + 1) {
                fail("a list index does not fit");
            }
            size_t index = 0;
            for (size_t i = at + 1; i < close; ++i) {
                // The limit is tested before each digit is added, so the largest index accepted is
                // 1000000009 and the multiplication cannot overflow even a 32-bit size_t. Signs
                // and spaces are refused as non-digits; leading zeros are allowed, so "[007]" is
                // index 7.
                if (path[i] < '0' || path[i] > '9' || index > 100000000) {
                    fail("a list index is not a number");
                }
                index = index * 10 + static_cast<size_t>(path[i] - '0');
            }
            // Only the form of the index is settled here. A type has no list to measure, so the
            // range is checked in Resolve against the actual object.
            parsed.steps_.push_back({StepKind::Index, nullptr, index});
            current = &current->listOps->element();
            at = close + 1;
            continue;
        }
        // After the first name a separator is required: "phases[0]entries" fails here. A trailing
        // '.' passes this test, leaves nothing to read and fails below as an empty step.
        if (!first) {
            if (path[at] != '.') {
                fail("expected '.' or '['");
            }
            ++at;
        }
        size_t end = at;
        while (end < path.size() && path[end] != '.' && path[end] != '[') {
            ++end;
        }
        const std::string_view name = path.substr(at, end - at);
        if (name.empty()) {
            fail("an empty step");
        }
        at = end;
        const FieldInfo* field = nullptr;
        // Only the first name is looked up in the object's type; later names belong to the record
        // or value reached so far. References are not followed, so nothing can come after an
        // ObjectRef field, and a list needs an index before a name.
        if (first) {
            field = type.FindField(name);
        } else if (current->kind == FieldKind::Record) {
            field = current->record().FindField(name);
        } else {
            // For kinds without parts the list is empty, the loop does nothing and the failure
            // below reports the kind.
            const std::vector<std::string_view> parts = PartNames(current->kind);
            for (size_t part = 0; part < parts.size(); ++part) {
                if (parts[part] == name) {
                    // A component ends the path, since a float has no parts of its own. For
                    // "tint.a" this adds Part 3 and returns at once; "tint.a.x" fails because text
                    // remains.
                    parsed.steps_.push_back({StepKind::Part, nullptr, part});
                    parsed.leaf_ = &FieldTypeOf<float>();
                    if (at != path.size()) {
                        fail("nothing can follow '" + std::string(name) + "'");
                    }
                    return parsed;
                }
            }
            fail("'" + std::string(name) + "' is not part of a " + FieldKindName(current->kind));
        }
        if (field == nullptr) {
            fail("no field '" + std::string(name) + "'");
        }
        if (field->get_runtimeOnly()) {
            fail("'" + std::string(name) + "' is a run-time-only field");
        }
        // `first` is cleared only once a field has been found, which is why a parsed path starts
        // with a Field step and `current` is set from then on.
        parsed.steps_.push_back({StepKind::Field, field, 0});
        current = &field->get_type();
        first = false;
    }
    parsed.leaf_ = current;
    return parsed;
}

// Starts at the object and lets each step move `address` and `type` one level deeper. The object
// must be an instance of the type the path was parsed for; that is not checked. The cursor points
// into the object's live storage, so resizing a list on the path can leave it dangling.
FieldCursor FieldPath::Resolve(Object& object) const {
    // The pointer is converted from an `Object*`, the form FieldInfo's address functions expect
    // for object types.
    void* address = static_cast<void*>(&object);
    const FieldType* type = nullptr;
    for (const Step& step : steps_) {
        switch (step.kind) {
            case StepKind::Field:
                address = step.field->Address(address);
                type = &step.field->get_type();
                break;
            case StepKind::Index: {
                // The size is read on each call, so one path can resolve on one object and raise
                // on another. The check has to come before `at` is called with the index.
                const size_t size = type->listOps->size(address);
                CheckIndex(static_cast<long long>(step.index), static_cast<long long>(size));
                address = type->listOps->at(address, step.index);
                type = &type->listOps->element();
                break;
            }
            case StepKind::Part:
                // The address is worked out while `type` still describes the owning vector, colour
                // or rect; setting `type` to float first would lose the kind PartAddress needs.
                address = PartAddress(type->kind, address, step.index);
                type = &FieldTypeOf<float>();
                break;
        }
    }
    return FieldCursor{type, address};
}

// Chooses the comparison by kind and calls itself for record fields and list elements. Both
// pointers must refer to values of exactly this `type`, because they are cast without a check.
bool FieldValuesEqual(const FieldType& type, const void* a, const void* b) {
    switch (type.kind) {
        case FieldKind::Bool:
            return Same<bool>(a, b);
        case FieldKind::Int32:
            return Same<int32_t>(a, b);
        case FieldKind::Int64:
            return Same<int64_t>(a, b);
        case FieldKind::Float:
            return Same<float>(a, b);
        case FieldKind::Double:
            return Same<double>(a, b);
        case FieldKind::String:
            return Same<std::string>(a, b);
        case FieldKind::Enum:
            // Enumerations are compared by number, so it does not matter whether they have a name
            // table.
            return type.enumOps->get(a) == type.enumOps->get(b);
        case FieldKind::Vector2: {
            const auto& u = *static_cast<const Vector2*>(a);
            const auto& v = *static_cast<const Vector2*>(b);
            return SameFloats({u.x, u.y}, {v.x, v.y});
        }
        case FieldKind::Vector3: {
            const auto& u = *static_cast<const Vector3*>(a);
            const auto& v = *static_cast<const Vector3*>(b);
            return SameFloats({u.x, u.y, u.z}, {v.x, v.y, v.z});
        }
        case FieldKind::Vector4: {
            const auto& u = *static_cast<const Vector4*>(a);
            const auto& v = *static_cast<const Vector4*>(b);
            return SameFloats({u.x, u.y, u.z, u.w}, {v.x, v.y, v.z, v.w});
        }
        case FieldKind::Quaternion: {
            const auto& u = *static_cast<const Quaternion*>(a);
            const auto& v = *static_cast<const Quaternion*>(b);
            return SameFloats({u.x, u.y, u.z, u.w}, {v.x, v.y, v.z, v.w});
        }
        case FieldKind::Color: {
            const auto& u = *static_cast<const Color*>(a);
            const auto& v = *static_cast<const Color*>(b);
            return SameFloats({u.r, u.g, u.b, u.a}, {v.r, v.g, v.b, v.a});
        }
        case FieldKind::Rect: {
            const auto& u = *static_cast<const Rect*>(a);
            const auto& v = *static_cast<const Rect*>(b);
            return SameFloats({u.x, u.y, u.width, u.height}, {v.x, v.y, v.width, v.height});
        }
        case FieldKind::Bounds: {
            const auto& u = *static_cast<const Bounds*>(a);
            const auto& v = *static_cast<const Bounds*>(b);
            const Vector3 uc = u.get_center();
            const Vector3 ue = u.get_extents();
            const Vector3 vc = v.get_center();
            const Vector3 ve = v.get_extents();
            return SameFloats({uc.x, uc.y, uc.z, ue.x, ue.y, ue.z}, {vc.x, vc.y, vc.z, ve.x, ve.y, ve.z});
        }
        case FieldKind::LayerMask:
            return static_cast<const LayerMask*>(a)->value == static_cast<const LayerMask*>(b)->value;
        // Curves are equal when their keys match one by one in order, tangents and tangent mode
        // included.
        case FieldKind::AnimationCurve: {
            const auto& u = static_cast<const AnimationCurve*>(a)->get_keys();
            const auto& v = static_cast<const AnimationCurve*>(b)->get_keys();
            if (u.size() != v.size()) {
                return false;
            }
            for (size_t i = 0; i < u.size(); ++i) {
                if (!SameFloats({u[i].time, u[i].value, u[i].inTangent, u[i].outTangent},
                                {v[i].time, v[i].value, v[i].inTangent, v[i].outTangent}) ||
                    u[i].tangentMode != v[i].tangentMode) {
                    return false;
                }
            }
            return true;
        }
        // Only ids are compared; the objects behind them are not visited, so objects that refer to
        // each other cannot make this recurse without end.
        case FieldKind::ObjectRef:
            return type.refOps->get(a) == type.refOps->get(b);
        case FieldKind::Record: {
            // Run-time-only fields are left out, as they are not part of the serialized data: two
            // records that differ only in such a field are equal. A record without fields equals
            // any other of its type.
            for (const FieldInfo& field : type.record().get_fields()) {
                if (!field.get_runtimeOnly() &&
                    !FieldValuesEqual(field.get_type(), field.Address(a), field.Address(b))) {
                    return false;
                }
            }
            return true;
        }
        case FieldKind::List: {
            const ListOps& ops = *type.listOps;
            const size_t size = ops.size(a);
            if (size != ops.size(b)) {
                return false;
            }
            // Order counts: {1, 2} and {2, 1} differ, and two empty lists are equal. The casts are
            // there because `at` takes a mutable list; the elements are only read.
            for (size_t i = 0; i < size; ++i) {
                if (!FieldValuesEqual(ops.element(), ops.at(const_cast<void*>(a), i),
                                      ops.at(const_cast<void*>(b), i))) {
                    return false;
                }
            }
            return true;
        }
        case FieldKind::Event: {
            const EventOps& ops = *type.eventOps;
            const size_t count = ops.count(a);
            if (count != ops.count(b)) {
                return false;
            }
            // Data listeners are matched by position on target id and method name; nothing else
            // about a listener takes part.
            for (size_t i = 0; i < count; ++i) {
                ObjectId targetA;
                ObjectId targetB;
                std::string methodA;
                std::string methodB;
                ops.get(a, i, targetA, methodA);
                ops.get(b, i, targetB, methodB);
                if (!(targetA == targetB) || methodA != methodB) {
                    return false;
                }
            }
            return true;
        }
    }
    // Each FieldKind has a case that returns above, so this is reached only by a value outside the
    // enumeration.
    return false;
}

// Works in a single pass, so the '~' written for a '/' is never escaped again: "a/b~c" becomes
// "a~1b~0c". Replacing '/' first and '~' afterwards over the whole text would turn "a/b" into
// "a~01b".
std::string JsonPointerToken(std::string_view name) {
    std::string token;
    for (char c : name) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

}  // namespace engine
