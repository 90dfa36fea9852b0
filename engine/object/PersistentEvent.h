// PersistentEvent: listeners stored as data (target, method name, argument mode) plus runtime delegates.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Delegate.h"
#include "engine/object/Reflector.h"
#include "engine/object/Variant.h"

namespace engine {

/// How a data listener gets its argument: none, its stored static argument, or the event's own.
enum class PersistentListenerMode : int32_t { Void, Int, Float, String, Bool, Object, Dynamic };

/// One data listener: `target.method` called in `mode` (the static argument for Int .. Object).
struct PersistentCall {
    Ref<Object> target;
    std::string methodName;
    PersistentListenerMode mode = PersistentListenerMode::Dynamic;
    Variant argument;
};

namespace detail {
/// Calls every data listener in order; a dead target or a missing method is logged and skipped, a
/// listener's exception is logged; the others still run.
void InvokePersistentCalls(const std::vector<PersistentCall>& calls, std::span<const Variant> dynamicArgs);
/// Logs a runtime listener's exception.
void ReportListenerException(const std::exception* error);
}  // namespace detail

/// An event configured in content (data listeners, dynamic argument) and in code (delegates). `Invoke`
/// calls the data listeners first, then the runtime ones in add order over a snapshot; each listener is a
/// catch boundary. Argument types are those a `Variant` holds (bool, int32_t, float, double,
/// std::string, Ref<T>).
template <typename... Args>
class PersistentEvent {
public:
    using Listener = Delegate<void(Args...)>;

    /// Appends a data listener.
    void AddPersistentListener(PersistentCall call) { persistentCalls_.push_back(std::move(call)); }
    const std::vector<PersistentCall>& get_persistentCalls() const noexcept { return persistentCalls_; }
    std::vector<PersistentCall>& MutablePersistentCalls() noexcept { return persistentCalls_; }
    int32_t GetPersistentEventCount() const noexcept { return static_cast<int32_t>(persistentCalls_.size()); }

    /// Appends a runtime listener (a null delegate is ignored).
    void AddListener(Listener listener) {
        if (listener) {
            listeners_.push_back(std::move(listener));
        }
    }
    /// Removes every runtime listener equal to `listener`.
    void RemoveListener(const Listener& listener) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    }
    /// Removes the runtime listeners (data listeners stay).
    void RemoveAllListeners() noexcept { listeners_.clear(); }
    int32_t get_listenerCount() const noexcept { return static_cast<int32_t>(listeners_.size()); }

    void Invoke(Args... args) const {
        const std::array<Variant, sizeof...(Args)> dynamicArgs{Variant(args)...};
        detail::InvokePersistentCalls(persistentCalls_, dynamicArgs);
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& listener : snapshot) {
            try {
                listener.Invoke(args...);
            } catch (const std::exception& error) {
                detail::ReportListenerException(&error);
            } catch (...) {
                detail::ReportListenerException(nullptr);
            }
        }
    }

private:
    std::vector<PersistentCall> persistentCalls_;
    std::vector<Listener> listeners_;
};

template <typename... Args>
struct FieldTypeTraits<PersistentEvent<Args...>> {
    using Event = PersistentEvent<Args...>;
    static const FieldType& Get() {
        static const EventOps ops{
            [](const void* event) { return static_cast<const Event*>(event)->get_persistentCalls().size(); },
            [](void* event) { static_cast<Event*>(event)->MutablePersistentCalls().clear(); },
            [](void* event, ObjectId target, const std::string& method) {
                static_cast<Event*>(event)->AddPersistentListener(
                    PersistentCall{Ref<Object>(target), method, PersistentListenerMode::Dynamic, Variant()});
            },
            [](const void* event, size_t index, ObjectId& target, std::string& method) {
                const PersistentCall& call = static_cast<const Event*>(event)->get_persistentCalls()[index];
                target = call.target.get_id();
                method = call.methodName;
            },
            [](void* to, const void* from) {
                static_cast<Event*>(to)->MutablePersistentCalls() =
                    static_cast<const Event*>(from)->get_persistentCalls();
            },
            [](void* event, const std::function<ObjectId(ObjectId)>& map) {
                for (PersistentCall& call : static_cast<Event*>(event)->MutablePersistentCalls()) {
                    call.target = Ref<Object>(map(call.target.get_id()));
                    if (call.argument.get_kind() == VariantKind::Object) {
                        call.argument = Variant(Ref<Object>(map(call.argument.AsObject().get_id())));
                    }
                }
            },
            []() -> std::span<const ParameterType> {
                static const std::array<ParameterType, sizeof...(Args)> kinds{ParameterOf<Args>::Type()...};
                return kinds;
            },
        };
        static const FieldType type{FieldKind::Event, nullptr, nullptr, nullptr, nullptr, &ops};
        return type;
    }
};

}  // namespace engine
