// TypeInfo: what the engine knows about a class: names, base, factory, script flag, fields, methods.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/FieldInfo.h"
#include "engine/object/MethodInfo.h"

namespace engine {

class Object;
class MonoBehaviour;

/// Selects the `TypeInfo` constructor for class C with base B (B is void for the root).
template <typename C, typename B>
struct TypeTag {};

/// A list of types, as `REQUIRE_COMPONENT` records them.
template <typename... Ts>
struct TypeList {};

/// One registered class. Built once, on first use of `C::StaticType()`; never copied.
class TypeInfo {
public:
    /// Built by `ENGINE_TYPE`; runs C's own `Reflect(Reflector<C>&)` when it declares one.
    template <typename C, typename B>
    TypeInfo(TypeTag<C, B>, const char* name, const char* fullName);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    /// The class name ("TickScheduler"): files and the registry use it.
    const std::string& get_name() const noexcept { return name_; }
    /// The fixed full name ("Core.TickScheduler"): object keys use it.
    const std::string& get_fullName() const noexcept { return fullName_; }
    /// The base class, null for `Object`.
    const TypeInfo* get_base() const noexcept { return base_; }
    /// True for classes deriving from `MonoBehaviour` (not `MonoBehaviour` itself).
    bool get_isScript() const noexcept { return isScript_; }
    /// True for `MonoBehaviour`, where by-name lookups stop.
    bool get_isScriptBase() const noexcept { return isScriptBase_; }

    /// The frame calls a script class may leave to `MonoBehaviour`'s empty bodies.
    enum FrameCall : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
    /// The `FrameCall` bits of the calls this class or a base below `MonoBehaviour` overrides (every bit
    /// where that cannot be told); the frame loop skips the others, as calling them does nothing.
    uint8_t get_frameCalls() const noexcept { return frameCalls_; }

    /// True when this type derives from `other` (not when it is `other`).
    bool IsSubclassOf(const TypeInfo& other) const noexcept;
    /// True when this type is `other` or derives from it.
    bool IsA(const TypeInfo& other) const noexcept { return this == &other || IsSubclassOf(other); }

    /// True when instances can be made (not abstract, default-constructible).
    bool get_canCreate() const noexcept { return factory_ != nullptr; }
    /// A new instance not yet in the object table; raises `NotSupportedError` when it cannot be made.
    std::unique_ptr<Object> CreateInstance() const;

    /// Components that `AddComponent` adds first: this class's and its bases', bases first.
    std::vector<const TypeInfo*> GetRequiredComponents() const;

    /// Fields and methods this class itself registered, in registration order.
    const std::vector<FieldInfo>& get_fields() const noexcept { return fields_; }
    const std::vector<MethodInfo>& get_methods() const noexcept { return methods_; }

    /// The field `name` declared here or on a base; null when none.
    const FieldInfo* FindField(std::string_view name) const noexcept;
    /// Every field, bases first, each class in registration order.
    std::vector<const FieldInfo*> GetAllFields() const;

    /// The method `name` whose parameters match `args` exactly, searched from this class up to, not
    /// including, `MonoBehaviour` (the whole chain for non-script types); null when none. Raises
    /// `ArgumentNullError` for a null object argument (its type is unknown).
    const MethodInfo* FindMethod(std::string_view name, std::span<const Variant> args) const;
    /// The method `name` by name alone, searched the same way: the first class declaring the name decides;
    /// its parameterless overload is returned, and `ArgumentError` is raised when it has only overloads
    /// with parameters. Null when no class declares the name.
    const MethodInfo* FindMethodByName(std::string_view name) const;

private:
    friend class TypeRegistry;
    template <typename C>
    friend class Reflector;

    template <typename... Ts>
    void AddRequirements(TypeList<Ts...>);

    std::string name_;
    std::string fullName_;
    const TypeInfo* base_ = nullptr;
    bool isScript_ = false;
    bool isScriptBase_ = false;
    uint8_t frameCalls_ = kFixedUpdate | kUpdate | kLateUpdate;
    std::unique_ptr<Object> (*factory_)() = nullptr;
    std::vector<const TypeInfo& (*)()> requires_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

}  // namespace engine

/// Declares a class's type (first thing in the class body): `ENGINE_TYPE(TickScheduler, MonoBehaviour,
/// "Core.TickScheduler")`. Adds `StaticType()` and the `GetType()` override; leaves the body private.
#define ENGINE_TYPE(Class, Base, FullName)                                                        \
public:                                                                                           \
    using ThisType = Class;                                                                       \
    static const ::engine::TypeInfo& StaticType() {                                               \
        static const ::engine::TypeInfo info(::engine::TypeTag<Class, Base>{}, #Class, FullName); \
        return info;                                                                              \
    }                                                                                             \
    const ::engine::TypeInfo& GetType() const override {                                          \
        return StaticType();                                                                      \
    }                                                                                             \
                                                                                                  \
private:                                                                                          \
    friend class ::engine::TypeInfo;

/// Components `AddComponent` adds before this one when missing (once per class body; inherited by
/// subclasses). Leaves the body private.
#define REQUIRE_COMPONENT(...)                                      \
public:                                                             \
    using RequiredComponentTypes = ::engine::TypeList<__VA_ARGS__>; \
                                                                    \
private:
