// Serialized-field descriptions: the kind of each value and type-erased access to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/ObjectId.h"

namespace engine {

class Object;
class TypeInfo;
class RecordInfo;
class FieldType;
struct ParameterType;

/// The kinds of value a serialized field holds.
enum class FieldKind : uint8_t {
    Bool,
    Int32,
    Int64,
    Float,
    Double,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    Bounds,
    LayerMask,
    AnimationCurve,
    ObjectRef,
    Record,
    List,
    Event,
};

/// The kind's name as error texts print it ("Vector3", "List" ...).
const char* FieldKindName(FieldKind kind) noexcept;

/// An enumeration stored as its integer; names come from its ENUM_TABLE when it has one.
struct EnumOps {
    int64_t (*get)(const void* value);
    void (*set)(void* value, int64_t number);
    /// Exact member name to number; null when the enumeration has no name table.
    bool (*parseName)(std::string_view text, int64_t& number);
    /// Member name of a number, or false when it names none; null without a name table.
    bool (*nameOf)(int64_t number, std::string& name);
};

/// A `Ref<T>` field: T's type and the handle's id.
struct RefOps {
    const TypeInfo& (*target)();
    ObjectId (*get)(const void* value);
    /// True when `object` can be stored (it is a T).
    bool (*accepts)(const Object& object);
    /// Stores the handle; the caller has checked `accepts`.
    void (*set)(void* value, ObjectId id);
};

/// A `std::vector` field.
struct ListOps {
    const FieldType& (*element)();
    size_t (*size)(const void* list);
    void (*resize)(void* list, size_t count);
    void* (*at)(void* list, size_t index);
};

/// A persistent-call list (`PersistentEvent`): its data listeners as {target, method name}.
struct EventOps {
    size_t (*count)(const void* event);
    void (*clear)(void* event);
    /// Appends a dynamic-argument data listener.
    void (*add)(void* event, ObjectId target, const std::string& method);
    /// The target and method of data listener `index`.
    void (*get)(const void* event, size_t index, ObjectId& target, std::string& method);
    /// Copies data listeners (runtime listeners are not data).
    void (*copy)(void* to, const void* from);
    /// Replaces each data listener's target (and object argument) by `map(id)`.
    void (*remap)(void* event, const std::function<ObjectId(ObjectId)>& map);
    /// The kinds of the event's own arguments, which dynamic listeners receive.
    std::span<const ParameterType> (*arguments)();
};

/// The type of one serialized value; one shared instance per C++ type.
class FieldType {
public:
    FieldKind kind;
    /// Set for the kinds that need more than the kind: Enum, ObjectRef, List, Record, Event.
    const EnumOps* enumOps = nullptr;
    const RefOps* refOps = nullptr;
    const ListOps* listOps = nullptr;
    const RecordInfo& (*record)() = nullptr;
    const EventOps* eventOps = nullptr;
};

/// What a text field (or each text of a list field) names, so content checks can resolve it: declared
/// tags, layers and sorting layers, listed scenes, by-name methods, animator parameters and states,
/// middleware event paths of a kind. `None` for free texts.
enum class FieldRole : uint8_t {
    None,
    Tag,
    Layer,
    SortingLayer,
    Scene,
    Message,
    AnimatorParameter,
    AnimatorState,
    AudioEvent,
    AudioOneShot,
    AudioLoop,
    AudioSnapshot,
};

/// The role's name as findings print it ("Tag", "AudioOneShot" ...).
const char* FieldRoleName(FieldRole role) noexcept;

/// A serialized field: its name, type, run-time-only flag and how to reach it in its owner.
class FieldInfo {
public:
    /// `address` maps the owner (an `Object*` for object types, the record for records) to the value.
    FieldInfo(std::string name, const FieldType& type, bool runtimeOnly, std::function<void*(void*)> address);

    const std::string& get_name() const noexcept { return name_; }
    const FieldType& get_type() const noexcept { return *type_; }
    FieldKind get_kind() const noexcept { return type_->kind; }
    /// Run-time-only fields are registered so content naming them is rejected; they are not read,
    /// written or cloned.
    bool get_runtimeOnly() const noexcept { return runtimeOnly_; }
    /// What the field's texts name (set by `Reflector::role`).
    FieldRole get_role() const noexcept { return role_; }
    void set_role(FieldRole value) noexcept { role_ = value; }
    /// The value inside `owner`.
    void* Address(void* owner) const { return address_(owner); }
    const void* Address(const void* owner) const { return address_(const_cast<void*>(owner)); }

private:
    std::string name_;
    const FieldType* type_;
    bool runtimeOnly_;
    FieldRole role_ = FieldRole::None;
    std::function<void*(void*)> address_;
};

/// A plain serializable record (a struct with a `Reflect`): its fields and a default instance.
class RecordInfo {
public:
    RecordInfo(std::string name, const void* defaults) : name_(std::move(name)), defaults_(defaults) {}

    const std::string& get_name() const noexcept { return name_; }
    const std::vector<FieldInfo>& get_fields() const noexcept { return fields_; }
    /// A default-constructed record (what files leave out).
    const void* get_defaults() const noexcept { return defaults_; }
    /// The field named `name`, or null.
    const FieldInfo* FindField(std::string_view name) const noexcept;

    std::vector<FieldInfo>& MutableFields() noexcept { return fields_; }

private:
    std::string name_;
    const void* defaults_;
    std::vector<FieldInfo> fields_;
};

}  // namespace engine
