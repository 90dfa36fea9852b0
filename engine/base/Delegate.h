// Callable values with the runtime delegate's identity: a bound method equals every other binding of
// the same method to the same object; a wrapped callable equals only its own copies.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/base/Exception.h"

namespace engine {

template <typename Signature>
class Delegate;

namespace delegate_detail {

// One address per type: tells the kinds of method apart whatever their bytes.
template <typename T>
inline constexpr char kKindTag = 0;

inline uintptr_t NextCallableId() noexcept {
    static std::atomic<uintptr_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace delegate_detail

template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    /// A null delegate: equal to other null delegates; invoking it raises `NullReferenceError`.
    Delegate() = default;

    /// Calls the target.
    R Invoke(Args... args) const {
        if (invoker == nullptr) {
            throw NullReferenceError("Invoking a null delegate");
        }
        return invoker(target, method, std::forward<Args>(args)...);
    }
    R operator()(Args... args) const { return Invoke(std::forward<Args>(args)...); }

    explicit operator bool() const noexcept { return invoker != nullptr; }

    /// Same target and same method (for wrapped callables: copies of one creation).
    bool operator==(const Delegate& other) const noexcept {
        return targetId == other.targetId && method.kind == other.method.kind &&
               method.bytes == other.method.bytes;
    }

    /// The bound object's address, 0 for free functions and null delegates, a creation id for callables.
    uintptr_t get_TargetId() const noexcept { return targetId; }

    template <typename C, typename M>
    static Delegate BindMember(C* object, M member) {
        if (object == nullptr) {
            throw ArgumentNullError("Binding a method to a null object");
        }
        Delegate d;
        d.targetId = reinterpret_cast<uintptr_t>(object);
        d.target = const_cast<void*>(static_cast<const void*>(object));
        d.method = MethodId::Of(member);
        d.invoker = [](void* t, const MethodId& m, Args... args) -> R {
            M fn;
            std::memcpy(&fn, m.bytes.data(), sizeof(M));
            return (static_cast<C*>(t)->*fn)(std::forward<Args>(args)...);
        };
        return d;
    }

    static Delegate BindFunction(R (*function)(Args...)) {
        if (function == nullptr) {
            throw ArgumentNullError("Binding a null function");
        }
        Delegate d;
        d.method = MethodId::Of(function);
        d.invoker = [](void*, const MethodId& m, Args... args) -> R {
            R (*fn)(Args...);
            std::memcpy(&fn, m.bytes.data(), sizeof(fn));
            return fn(std::forward<Args>(args)...);
        };
        return d;
    }

    template <typename F>
    static Delegate BindCallable(F&& callable) {
        using Stored = std::decay_t<F>;
        Delegate d;
        auto owned = std::make_shared<Stored>(std::forward<F>(callable));
        d.target = owned.get();
        d.keepAlive = std::move(owned);
        d.targetId = delegate_detail::NextCallableId();
        d.method.kind = &delegate_detail::kKindTag<Stored>;
        d.invoker = [](void* t, const MethodId&, Args... args) -> R {
            return (*static_cast<Stored*>(t))(std::forward<Args>(args)...);
        };
        return d;
    }

private:
    struct MethodId {
        const void* kind = nullptr;
        std::array<unsigned char, 16> bytes{};

        template <typename M>
        static MethodId Of(M member) {
            static_assert(sizeof(M) <= 16 && std::is_trivially_copyable_v<M>);
            MethodId id;
            id.kind = &delegate_detail::kKindTag<M>;
            std::memcpy(id.bytes.data(), &member, sizeof(M));
            return id;
        }
    };

    uintptr_t targetId = 0;
    MethodId method;
    void* target = nullptr;
    std::shared_ptr<void> keepAlive;  // a wrapped callable, shared by copies
    R (*invoker)(void*, const MethodId&, Args...) = nullptr;
};

/// Binds `member` to `object` (not owned: the object must outlive the delegate's calls); `object` may be
/// of a class derived from the method's. Equal to every other binding of the same method to the same
/// object. A null object raises `ArgumentNullError`.
template <typename Object, typename C, typename R, typename... Args>
requires std::is_base_of_v<C, Object> Delegate<R(Args...)> MakeDelegate(Object* object,
                                                                        R (C::*member)(Args...)) {
    return Delegate<R(Args...)>::BindMember(static_cast<C*>(object), member);
}
template <typename Object, typename C, typename R, typename... Args>
requires std::is_base_of_v<C, Object> Delegate<R(Args...)> MakeDelegate(const Object* object,
                                                                        R (C::*member)(Args...) const) {
    return Delegate<R(Args...)>::BindMember(static_cast<const C*>(object), member);
}

/// Binds a free function; equal to every other binding of the same function.
template <typename R, typename... Args>
Delegate<R(Args...)> MakeDelegate(R (*function)(Args...)) {
    return Delegate<R(Args...)>::BindFunction(function);
}

/// Wraps a callable with the given signature. Each call makes a new identity that its copies share.
template <typename Signature, typename F>
Delegate<Signature> MakeDelegate(F&& callable) {
    return Delegate<Signature>::BindCallable(std::forward<F>(callable));
}

namespace delegate_detail {
template <typename M>
struct CallSignature;
template <typename C, typename R, typename... Args>
struct CallSignature<R (C::*)(Args...) const> {
    using Type = R(Args...);
};
template <typename C, typename R, typename... Args>
struct CallSignature<R (C::*)(Args...)> {
    using Type = R(Args...);
};
}  // namespace delegate_detail

/// Wraps a lambda or other callable with one call operator, taking the signature from it.
template <typename F>
requires(!std::is_function_v<std::remove_reference_t<F>> && !std::is_pointer_v<std::decay_t<F>> &&
         requires { &std::decay_t<F>::operator(); }) auto MakeDelegate(F&& callable) {
    using Signature = typename delegate_detail::CallSignature<decltype(&std::decay_t<F>::operator())>::Type;
    return Delegate<Signature>::BindCallable(std::forward<F>(callable));
}

}  // namespace engine
