// Ref<T>: the generation-checked handle through which engine objects are reached.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/base/Dictionary.h"
#include "engine/object/CachedCast.h"
#include "engine/object/ObjectId.h"
#include "engine/object/ObjectTable.h"

namespace engine {

class Object;
class TypeInfo;

namespace detail {
/// Raises `NullReferenceError` naming the handle's type and whether it was null or destroyed.
[[noreturn]] void ThrowDeadReference(ObjectId id, const TypeInfo& type);
/// Raises `InvalidCastError` for a failed `Ref::Cast`.
[[noreturn]] void ThrowInvalidRefCast(const Object& object, const TypeInfo& target);
}  // namespace detail

/// A handle to an engine object of type T (T may be incomplete where the handle is only stored).
/// A null handle and a handle to a destroyed object test false and compare equal to each other.
template <typename T>
class Ref {
public:
    constexpr Ref() noexcept = default;
    constexpr Ref(std::nullptr_t) noexcept {}
    /// A handle to `object` (null gives a null handle); `this` inside a component converts so.
    Ref(T* object) noexcept : id_(object != nullptr ? IdOf(object) : ObjectId{}) {}
    /// A handle from a raw id (only for `Ref<Object>`, which every object is).
    explicit Ref(ObjectId id) noexcept requires std::is_same_v<T, Object> : id_(id) {}
    /// Upcasts from a handle of a derived type.
    template <typename U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
    noexcept : id_(other.get_id()) {}

    /// The object, or null when the handle is null or its object is destroyed.
    T* Get() const noexcept { return static_cast<T*>(ObjectTable::Find(id_)); }
    /// True while the object lives.
    explicit operator bool() const noexcept { return ObjectTable::Find(id_) != nullptr; }
    /// The object; raises `NullReferenceError` naming T when null or destroyed.
    T* operator->() const {
        T* object = Get();
        if (object == nullptr) {
            detail::ThrowDeadReference(id_, T::StaticType());
        }
        return object;
    }
    T& operator*() const { return *operator->(); }

    /// The same object as a U, or a null handle when it is not a U (or is dead).
    template <typename U>
    Ref<U> As() const noexcept {
        return Ref<U>(CachedCast<U>(static_cast<Object*>(ObjectTable::Find(id_))));
    }
    /// The same object as a U; null stays null; raises `InvalidCastError` when it is not a U.
    template <typename U>
    Ref<U> Cast() const {
        Object* object = ObjectTable::Find(id_);
        if (object == nullptr) {
            return Ref<U>();
        }
        U* cast = CachedCast<U>(object);
        if (cast == nullptr) {
            detail::ThrowInvalidRefCast(*object, U::StaticType());
        }
        return Ref<U>(cast);
    }

    /// The raw id (stays the same after the object dies).
    ObjectId get_id() const noexcept { return id_; }

    /// Same live object, or both null or dead.
    template <typename U>
    bool operator==(const Ref<U>& other) const noexcept {
        const bool aliveA = static_cast<bool>(*this);
        const bool aliveB = static_cast<bool>(other);
        if (!aliveA || !aliveB) {
            return aliveA == aliveB;
        }
        return id_ == other.get_id();
    }
    bool operator==(std::nullptr_t) const noexcept { return !static_cast<bool>(*this); }

private:
    static ObjectId IdOf(T* object) noexcept;

    ObjectId id_;
};

/// Handles as keys by identity (the raw id): a key keeps its place after its object dies, and a dead
/// key never matches a null one. Unlike `==`, this relation does not change over the object's life.
struct RefIdentityHash {
    template <typename T>
    size_t operator()(const Ref<T>& ref) const noexcept {
        return std::hash<ObjectId>()(ref.get_id());
    }
};
struct RefIdentityEqual {
    template <typename T, typename U>
    bool operator()(const Ref<T>& a, const Ref<U>& b) const noexcept {
        return a.get_id() == b.get_id();
    }
};

/// Dictionaries keyed by handles keep dead keys findable, as the runtime's dictionaries do.
template <typename T>
struct DictionaryKeyTraits<Ref<T>> {
    using Hash = RefIdentityHash;
    using Equal = RefIdentityEqual;
};

}  // namespace engine

/// Agrees with `==`: every null or dead handle hashes as null, a live one by its id. A hashed container
/// keyed so loses track of a key once its object dies; key by `get_id()` (or use `Dictionary`) when
/// keys can die.
template <typename T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& ref) const noexcept {
        return std::hash<engine::ObjectId>()(ref ? ref.get_id() : engine::ObjectId{});
    }
};
