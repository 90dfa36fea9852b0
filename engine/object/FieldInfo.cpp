// Field descriptions: kind names and record field lookup.
#include "engine/object/FieldInfo.h"

namespace engine {

// Gives field roles and kinds fixed names, and holds the constructor of a field description and
// the by-name lookup in a record. The names are string literals, so callers may keep the pointers
// and must not free them.
const char* FieldRoleName(FieldRole role) noexcept {
    switch (role) {
        case FieldRole::None:
            return "None";
        case FieldRole::Tag:
            return "Tag";
        case FieldRole::Layer:
            return "Layer";
        case FieldRole::SortingLayer:
            return "SortingLayer";
        case FieldRole::Scene:
            return "Scene";
        case FieldRole::Message:
            return "Message";
        case FieldRole::AnimatorParameter:
            return "AnimatorParameter";
        case FieldRole::AnimatorState:
            return "AnimatorState";
        case FieldRole::AudioEvent:
            return "AudioEvent";
        case FieldRole::AudioOneShot:
            return "AudioOneShot";
        case FieldRole::AudioLoop:
            return "AudioLoop";
        case FieldRole::AudioSnapshot:
            return "AudioSnapshot";
    }
    // Reached when the value matches no case, such as an integer cast to the enum. Without a
    // default label, compilers can warn when a new role is left out of the switch.
    return "?";
}

// FieldBinding puts these names in its mismatch error, for example a field that holds Float, not
// Int32. A new kind needs a case here, or it is reported as Unknown.
const char* FieldKindName(FieldKind kind) noexcept {
    switch (kind) {
        case FieldKind::Bool:
            return "Bool";
        case FieldKind::Int32:
            return "Int32";
        case FieldKind::Int64:
            return "Int64";
        case FieldKind::Float:
            return "Float";
        case FieldKind::Double:
            return "Double";
        case FieldKind::String:
            return "String";
        case FieldKind::Enum:
            return "Enum";
        case FieldKind::Vector2:
            return "Vector2";
        case FieldKind::Vector3:
            return "Vector3";
        case FieldKind::Vector4:
            return "Vector4";
        case FieldKind::Quaternion:
            return "Quaternion";
        case FieldKind::Color:
            return "Color";
        case FieldKind::Rect:
            return "Rect";
        case FieldKind::Bounds:
            return "Bounds";
        case FieldKind::LayerMask:
            return "LayerMask";
        case FieldKind::AnimationCurve:
            return "AnimationCurve";
        case FieldKind::ObjectRef:
            return "ObjectRef";
        case FieldKind::Record:
            return "Record";
        case FieldKind::List:
            return "List";
        case FieldKind::Event:
            return "Event";
    }
    return "Unknown";
}

// Only the address of the type is kept, so the FieldType must outlive this description; a
// temporary would leave it dangling. The address function is taken over by move and maps an
// owner's pointer to the field inside it.
FieldInfo::FieldInfo(std::string name, const FieldType& type, bool runtimeOnly,
                     std::function<void*(void*)> address)
    : name_(std::move(name)), type_(&type), runtimeOnly_(runtimeOnly), address_(std::move(address)) {}

// Scans the fields in order and returns the first exact, case-sensitive match. The pointer leads
// into the record's own list, so it is good only while that list stays unchanged.
const FieldInfo* RecordInfo::FindField(std::string_view name) const noexcept {
    for (const FieldInfo& field : fields_) {
        if (field.get_name() == name) {
            return &field;
        }
    }
    // An unknown name, or a record without fields, gives null rather than an exception, so callers
    // must test the result.
    return nullptr;
}

}  // namespace engine
