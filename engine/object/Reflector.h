// Reflector<C>: the builder a class's `Reflect(v)` fills with its serialized fields and by-name methods.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Assert.h"
#include "engine/base/EnumTable.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/object/FieldInfo.h"
#include "engine/object/LayerMask.h"
#include "engine/object/MethodInfo.h"
#include "engine/object/Ref.h"
#include "engine/object/TypeInfo.h"

namespace engine {

// Declared early because the record concept and RecordInfoOf below name it before its definition.
template <typename C>
class Reflector;

/// The shared `FieldType` of a C++ field type; specialised per supported type.
template <typename M>
struct FieldTypeTraits {
    // The condition depends on M, so it fails only when an unsupported type really reaches this
    // primary template.
    static_assert(sizeof(M) == 0, "unsupported serialized field type");
};

template <typename M>
const FieldType& FieldTypeOf() {
    // Each M has one static description, so the returned reference can be kept.
    return FieldTypeTraits<M>::Get();
}

/// A plain record with its own `static void Reflect(Reflector<R>& v)`.
template <typename R>
concept ReflectedRecord = std::is_class_v<R> && !std::is_base_of_v<Object, R> && requires(Reflector<R> & v) {
    // Object types are shut out because a field refers to them through a Ref and does not hold
    // them by value.
    R::Reflect(v);
};

/// The record description of R, built on first use; named by `R::kRecordName` when R has one.
template <ReflectedRecord R>
const RecordInfo& RecordInfoOf() {
    // Static because the record description is given its address; it also supplies the field
    // defaults, so R must be default-constructible.
    static const R defaults{};
    static const RecordInfo info = [] {
        const char* name = "record";
        if constexpr (requires { R::kRecordName; }) {
            name = R::kRecordName;
        }
        RecordInfo built(name, &defaults);
        // A record has no method list and no declaring type, so its Reflect may add fields only;
        // calling `method` for a record does not compile.
        Reflector<R> v(built.MutableFields(), nullptr, nullptr);
        R::Reflect(v);
        return built;
    }();
    return info;
}

namespace detail {

// V is not used in the body, yet it is needed: it gives each C++ type its own function and so its
// own static. Without it the first call would fix the kind for all types, and a float field could
// be described as Bool.
template <typename V>
struct PlainFieldType {
    static const FieldType& Make(FieldKind kind) {
        static const FieldType type{kind};
        return type;
    }
};

}  // namespace detail

#define ENGINE_PLAIN_FIELD_TYPE(CppType, Kind)                                                           \
    template <>                                                                                          \
    struct FieldTypeTraits<CppType> {                                                                    \
        static const FieldType& Get() { return detail::PlainFieldType<CppType>::Make(FieldKind::Kind); } \
    };

// The second name is a FieldKind enumerator. A type that is missing here and matches none of the
// other specialisations stops at the assertion in the primary template.
ENGINE_PLAIN_FIELD_TYPE(bool, Bool)
ENGINE_PLAIN_FIELD_TYPE(int32_t, Int32)
ENGINE_PLAIN_FIELD_TYPE(int64_t, Int64)
ENGINE_PLAIN_FIELD_TYPE(float, Float)
ENGINE_PLAIN_FIELD_TYPE(double, Double)
ENGINE_PLAIN_FIELD_TYPE(std::string, String)
ENGINE_PLAIN_FIELD_TYPE(Vector2, Vector2)
ENGINE_PLAIN_FIELD_TYPE(Vector3, Vector3)
ENGINE_PLAIN_FIELD_TYPE(Vector4, Vector4)
ENGINE_PLAIN_FIELD_TYPE(Quaternion, Quaternion)
ENGINE_PLAIN_FIELD_TYPE(Color, Color)
ENGINE_PLAIN_FIELD_TYPE(Rect, Rect)
ENGINE_PLAIN_FIELD_TYPE(Bounds, Bounds)
ENGINE_PLAIN_FIELD_TYPE(LayerMask, LayerMask)
ENGINE_PLAIN_FIELD_TYPE(AnimationCurve, AnimationCurve)

template <typename E>
requires std::is_enum_v<E>
struct FieldTypeTraits<E> {
    static const FieldType& Get() {
        // `type` keeps the address of `ops`, so both are static and `ops` comes first.
        static const EnumOps ops = MakeOps();
        static const FieldType type{FieldKind::Enum, &ops};
        return type;
    }

private:
    static EnumOps MakeOps() {
        // Values travel as int64_t whatever the underlying type of E is, so callers need not know
        // its size. Storing a number does not check that E has a matching enumerator.
        EnumOps ops{
            [](const void* value) -> int64_t { return static_cast<int64_t>(*static_cast<const E*>(value)); },
            [](void* value, int64_t number) { *static_cast<E*>(value) = static_cast<E>(number); },
            nullptr,
            nullptr,
        };
        // Names work only for an enum that has an EnumTableOf overload taking E*. For others both
        // name functions stay null, which a caller must test before using them.
        if constexpr (requires { EnumTableOf(static_cast<E*>(nullptr)); }) {
            ops.parseName = [](std::string_view text, int64_t& number) {
                return EnumTableOf(static_cast<E*>(nullptr)).TryValueOf(text, number);
            };
            ops.nameOf = [](int64_t number, std::string& name) {
                const EnumTable& table = EnumTableOf(static_cast<E*>(nullptr));
                name = table.NameOf(number);
                // A number counts as named only if its name parses back to the same number. `name`
                // is overwritten even when the result is false.
                int64_t back = 0;
                return table.TryValueOf(name, back) && back == number;
            };
        }
        return ops;
    }
};

template <typename T>
struct FieldTypeTraits<Ref<T>> {
    static const FieldType& Get() {
        // Storing an id goes through As<T>, so the id of a dead object or of one that is not a T
        // leaves a null handle and raises nothing.
        static const RefOps ops{
            &T::StaticType,
            [](const void* value) { return static_cast<const Ref<T>*>(value)->get_id(); },
            [](const Object& object) {
                if constexpr (std::is_base_of_v<T, Object>) {
                    (void)object;  // every object is one
                    return true;
                } else {
                    // Objects of classes derived from T are accepted as well.
                    return dynamic_cast<const T*>(&object) != nullptr;
                }
            },
            [](void* value, ObjectId id) { *static_cast<Ref<T>*>(value) = Ref<Object>(id).template As<T>(); },
        };
        // The slots after the kind are positional: enum, reference, list, record, event. Each kind
        // fills its own and leaves the others null.
        static const FieldType type{FieldKind::ObjectRef, nullptr, &ops};
        return type;
    }
};

template <typename E>
struct FieldTypeTraits<std::vector<E>> {
    // std::vector<bool> packs its elements as bits, so the element access below could not return
    // the address of a bool.
    static_assert(!std::is_same_v<E, bool>, "std::vector<bool> fields are not supported");
    static const FieldType& Get() {
        // The element type is held as a function pointer and not fetched here. A record with a
        // list of its own type can thus be described without re-entering a static that is still
        // being built. Element addresses become invalid when a resize reallocates the list.
        static const ListOps ops{
            &FieldTypeOf<E>,
            [](const void* list) { return static_cast<const std::vector<E>*>(list)->size(); },
            [](void* list, size_t count) { static_cast<std::vector<E>*>(list)->resize(count); },
            [](void* list, size_t index) -> void* { return &(*static_cast<std::vector<E>*>(list))[index]; },
        };
        static const FieldType type{FieldKind::List, nullptr, nullptr, &ops};
        return type;
    }
};

template <ReflectedRecord R>
struct FieldTypeTraits<R> {
    static const FieldType& Get() {
        // RecordInfoOf is stored and not called, so the record's fields are described only when
        // someone asks for them.
        static const FieldType type{FieldKind::Record, nullptr, nullptr, nullptr, &RecordInfoOf<R>};
        return type;
    }
};

/// How a by-name method's parameter of C++ type P is described and filled from a `Variant`.
template <typename P>
struct ParameterTraits {
    // Only the types specialised below can be parameters; an int64_t, for example, is rejected at
    // compile time.
    static_assert(sizeof(P) == 0, "unsupported parameter type for a method callable by name");
};
template <>
struct ParameterTraits<bool> {
    static ParameterType Type() { return {VariantKind::Bool}; }
    static bool Get(const Variant& v) { return v.AsBool(); }
};
template <>
struct ParameterTraits<int32_t> {
    static ParameterType Type() { return {VariantKind::Int32}; }
    static int32_t Get(const Variant& v) { return v.AsInt32(); }
};
template <>
struct ParameterTraits<float> {
    static ParameterType Type() { return {VariantKind::Float}; }
    static float Get(const Variant& v) { return v.AsFloat(); }
};
template <>
struct ParameterTraits<double> {
    static ParameterType Type() { return {VariantKind::Double}; }
    static double Get(const Variant& v) { return v.AsDouble(); }
};
template <>
struct ParameterTraits<std::string> {
    static ParameterType Type() { return {VariantKind::String}; }
    // Returns a reference into the variant, valid only as long as the argument span's storage.
    static const std::string& Get(const Variant& v) { return v.AsString(); }
};
template <typename T>
struct ParameterTraits<Ref<T>> {
    // The type function goes along with the kind, so a lookup can tell which object type is
    // wanted.
    static ParameterType Type() { return {VariantKind::Object, &T::StaticType}; }
    // A null or dead argument arrives as a null handle, while a live object of another type raises
    // InvalidCastError before the method is entered.
    static Ref<T> Get(const Variant& v) { return v.AsObject().template Cast<T>(); }
};

// Strips const and references, so a `const std::string&` parameter uses the std::string traits.
template <typename P>
using ParameterOf = ParameterTraits<std::remove_cvref_t<P>>;

/// Fills a class's or record's description; `Reflect(v)` calls `field`, `runtimeField` and `method`.
template <typename C>
class Reflector {
public:
    // Keeps references to the caller's lists and writes straight into them, so they must outlive
    // the builder.
    Reflector(std::vector<FieldInfo>& fields, std::vector<MethodInfo>* methods, const TypeInfo* declaring)
        : fields_(fields), methods_(methods), declaring_(declaring) {}

    /// A serialized field; its default is the member's initialiser.
    template <typename K, typename M>
    requires std::is_base_of_v<K, C> Reflector& field(const char* name, M K::*member) {
        // K is deduced apart from C because a pointer to an inherited member has the base's type,
        // even when it is written as &C::member.
        AddField(name, member, false);
        return *this;
    }
    /// A field that only exists at run time: content naming it is rejected; never read, written or cloned.
    template <typename K, typename M>
    requires std::is_base_of_v<K, C> Reflector& runtimeField(const char* name, M K::*member) {
        AddField(name, member, true);
        return *this;
    }

    /// Marks the field added last as naming something of `value`'s kind (its texts, or each text of a
    /// list), for content checks.
    Reflector& role(FieldRole value) {
        // Applies to the last field in the list, so it must directly follow the field it
        // describes.
        ENGINE_ASSERT(!fields_.empty());
        fields_.back().set_role(value);
        return *this;
    }

    /// A method callable by name (instance, const or static); its result is discarded.
    template <typename K, typename R, typename... P>
    requires std::is_base_of_v<K, C> Reflector& method(const char* name, R (K::*member)(P...)) {
        AddMethod(
            name, false,
            [member](Object* target, std::span<const Variant> args) {
                // The cast is unchecked: whoever invokes the method must pass a target that really
                // is a C.
                CallMember(*static_cast<C*>(target), member, args, std::index_sequence_for<P...>{});
            },
            ParameterOf<P>::Type()...);
        return *this;
    }
    template <typename K, typename R, typename... P>
    requires std::is_base_of_v<K, C> Reflector& method(const char* name, R (K::*member)(P...) const) {
        AddMethod(
            name, false,
            [member](Object* target, std::span<const Variant> args) {
                CallMember(*static_cast<const C*>(target), member, args, std::index_sequence_for<P...>{});
            },
            ParameterOf<P>::Type()...);
        return *this;
    }
    template <typename R, typename... P>
    Reflector& method(const char* name, R (*function)(P...)) {
        AddMethod(
            name, true,
            [function](Object*, std::span<const Variant> args) {
                // A static method ignores the target it is given.
                CallStatic(function, args, std::index_sequence_for<P...>{});
            },
            ParameterOf<P>::Type()...);
        return *this;
    }

private:
    template <typename M, typename K>
    void AddField(const char* name, M K::*member, bool runtimeOnly) {
        for (const FieldInfo& existing : fields_) {
            // Covers repeats within this one list; clashes with the base's fields are checked at
            // the end of the TypeInfo constructor.
            ENGINE_ASSERT(existing.get_name() != name);
        }
        fields_.emplace_back(name, FieldTypeOf<M>(), runtimeOnly, [member](void* owner) -> void* {
            if constexpr (std::is_base_of_v<Object, C>) {
                // For objects the untyped pointer must have been made from an Object*. Going back
                // through Object* first lets the compiler adjust the address if the Object part
                // does not lie at the start of C.
                return &(static_cast<C*>(static_cast<Object*>(owner))->*member);
            } else {
                // Records have no common base, so here the pointer must have been made from a C*
                // itself.
                return &(static_cast<C*>(owner)->*member);
            }
        });
    }

    template <typename... Params>
    void AddMethod(const char* name, bool isStatic, MethodInfo::Invoker invoker, Params... parameters) {
        static_assert(std::is_base_of_v<Object, C>, "only object types have methods callable by name");
        // Both are null for records and set for object types, where each method stores a reference
        // to its declaring type.
        ENGINE_ASSERT(methods_ != nullptr && declaring_ != nullptr);
        methods_->emplace_back(name, std::vector<ParameterType>{parameters...}, isStatic, *declaring_,
                               std::move(invoker));
    }

    // Expands to one converted argument per parameter, so `args` must hold at least that many
    // entries; the count is not checked here.
    template <typename Self, typename Member, size_t... I>
    static void CallMember(Self& self, Member member, std::span<const Variant> args,
                           std::index_sequence<I...>) {
        (void)args;
        (self.*member)(ArgumentAt<Member, I>(args)...);
    }
    template <typename Function, size_t... I>
    static void CallStatic(Function function, std::span<const Variant> args, std::index_sequence<I...>) {
        (void)args;
        function(ArgumentAt<Function, I>(args)...);
    }

    // decltype(auto) keeps the reference that the string traits return, so a `const std::string&`
    // parameter is passed without a copy.
    template <typename Callable, size_t I>
    static decltype(auto) ArgumentAt(std::span<const Variant> args) {
        using P = std::tuple_element_t<I, typename ParameterPack<Callable>::Types>;
        return ParameterOf<P>::Get(args[I]);
    }

    // Left undefined on purpose of matching: only the three callable shapes accepted by `method`
    // have a parameter list to index.
    template <typename F>
    struct ParameterPack;
    template <typename R, typename K, typename... P>
    struct ParameterPack<R (K::*)(P...)> {
        using Types = std::tuple<P...>;
    };
    template <typename R, typename K, typename... P>
    struct ParameterPack<R (K::*)(P...) const> {
        using Types = std::tuple<P...>;
    };
    template <typename R, typename... P>
    struct ParameterPack<R (*)(P...)> {
        using Types = std::tuple<P...>;
    };

    std::vector<FieldInfo>& fields_;
    // Null when a record is being described.
    std::vector<MethodInfo>* methods_;
    const TypeInfo* declaring_;
};

// Fills the description in one pass: base, script flags, frame calls, factory, requirements, then
// fields and methods. The base comes first because the later steps read it.
template <typename C, typename B>
TypeInfo::TypeInfo(TypeTag<C, B>, const char* name, const char* fullName) : name_(name), fullName_(fullName) {
    if constexpr (!std::is_void_v<B>) {
        static_assert(std::is_base_of_v<B, C>, "the base named in ENGINE_TYPE must be a base of the class");
        // Asking for the base's type here completes its description before its flags and fields
        // are read below.
        base_ = &B::StaticType();
        // True for classes below MonoBehaviour but not for MonoBehaviour itself: a direct subclass
        // gets it from isScriptBase_, and further ones inherit isScript_.
        isScript_ = base_->isScriptBase_ || base_->isScript_;
    }
    isScriptBase_ = std::is_same_v<C, MonoBehaviour>;
    if constexpr (std::is_base_of_v<MonoBehaviour, C> && !std::is_same_v<C, MonoBehaviour>) {
        // A call is left to the base when the nearest declaration is MonoBehaviour's own; an overload
        // set or an inaccessible override counts as overridden.
        using Plain = void (MonoBehaviour::*)();
        // The type of &C::Update names the class that declares it. If A overrides Update and B
        // derives from A without doing so, &B::Update is still a member of A, so B keeps the bit.
        const auto inherits = [](auto pointer) { return std::is_same_v<decltype(pointer), Plain>; };
        uint8_t calls = 0;
        if constexpr (requires { &C::FixedUpdate; }) {
            calls |= inherits(&C::FixedUpdate) ? 0 : kFixedUpdate;
        } else {
            calls |= kFixedUpdate;
        }
        if constexpr (requires { &C::Update; }) {
            calls |= inherits(&C::Update) ? 0 : kUpdate;
        } else {
            calls |= kUpdate;
        }
        if constexpr (requires { &C::LateUpdate; }) {
            calls |= inherits(&C::LateUpdate) ? 0 : kLateUpdate;
        } else {
            calls |= kLateUpdate;
        }
        // A script that overrides only Update ends with just kUpdate set.
        frameCalls_ = calls;
    }
    // Abstract classes and those without an accessible default constructor get no factory here.
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
        factory_ = []() -> std::unique_ptr<Object> { return std::make_unique<C>(); };
    }
    if constexpr (requires { typename C::RequiredComponentTypes; }) {
        // A derived class also sees its base's RequiredComponentTypes. The same list in both
        // counts as inherited and is not added again, even if C spells it out itself.
        bool inherited = false;
        if constexpr (!std::is_void_v<B>) {
            if constexpr (requires { typename B::RequiredComponentTypes; }) {
                inherited =
                    std::is_same_v<typename C::RequiredComponentTypes, typename B::RequiredComponentTypes>;
            }
        }
        if (!inherited) {
            AddRequirements(typename C::RequiredComponentTypes{});
        }
    }
    // A base's Reflect that takes Reflector<B>& does not accept a Reflector<C>&, so a class
    // without its own Reflect adds nothing here.
    if constexpr (requires(Reflector<C> & v) { C::Reflect(v); }) {
        Reflector<C> v(fields_, &methods_, this);
        C::Reflect(v);
        for (const FieldInfo& field : fields_) {
            // A field name must not hide one found through the base, or a lookup by name would be
            // ambiguous.
            ENGINE_ASSERT(base_ == nullptr || base_->FindField(field.get_name()) == nullptr);
        }
    }
}

// Stores the type functions without calling them, so two components that require each other do not
// recurse while their descriptions are being built.
template <typename... Ts>
void TypeInfo::AddRequirements(TypeList<Ts...>) {
    (requires_.push_back(&Ts::StaticType), ...);
}

}  // namespace engine
