// Routine: the C++ coroutine type of every engine coroutine; it runs only once `StartCoroutine` takes it.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/object/BlockPool.h"
#include "engine/runtime/AsyncOperation.h"
#include "engine/runtime/Coroutine.h"
#include "engine/runtime/CustomYieldInstruction.h"
#include "engine/runtime/YieldInstruction.h"

namespace engine {

namespace detail {
struct RoutineFrame;
}

/// A coroutine function returning `Routine` (`Routine Door::Open() { ... co_yield nullptr; ... }`) makes
/// an unstarted routine; its body runs only inside `StartCoroutine`, or when a running routine yields it
/// (then it runs nested and the yielding routine goes on when it ends). Copies share one routine, so a
/// copy kept before the start names it in `StopCoroutine`. Dropping every copy of an unstarted routine
/// runs none of its body. Stopping destroys the coroutine frame, so its locals' destructors run.
/// A lambda coroutine's captures live in the lambda object, which must outlive the routine: prefer
/// member functions and parameters (copied into the frame).
///
/// What a routine may `co_yield`: `nullptr` (next frame), `WaitForSeconds`, `WaitForSecondsRealtime`,
/// `WaitForFixedUpdate`, `WaitForEndOfFrame`, a `CustomYieldInstruction` by value or `std::shared_ptr`
/// (`WaitUntil`, `WaitWhile`), a `std::shared_ptr<AsyncOperation>` (null: next frame), a started
/// `Coroutine` (waits for its end; null: next frame) or another `Routine` (runs nested).
class Routine {
public:
    struct promise_type;

    /// A null routine (starting it raises `ArgumentNullError`).
    Routine() noexcept = default;

    /// True unless null.
    explicit operator bool() const noexcept { return frame_ != nullptr; }
    /// The same routine (copies of one another).
    bool operator==(const Routine& other) const noexcept { return frame_ == other.frame_; }
    /// True once started (also after it ended).
    bool get_isStarted() const noexcept;
    /// Routines cannot restart: always raises `NotSupportedError`.
    void Reset();
    /// Hashes the routine's identity (for tables keyed by routine).
    size_t Hash() const noexcept { return std::hash<const void*>()(frame_.get()); }

private:
    friend class CoroutineScheduler;
    explicit Routine(std::shared_ptr<detail::RoutineFrame> frame) noexcept : frame_(std::move(frame)) {}

    std::shared_ptr<detail::RoutineFrame> frame_;
};

/// What the last `co_yield` handed to the scheduler.
using YieldValue = std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, WaitForFixedUpdate,
                                WaitForEndOfFrame, std::shared_ptr<CustomYieldInstruction>,
                                std::shared_ptr<AsyncOperation>, Coroutine, Routine>;

struct Routine::promise_type {
    YieldValue yielded;
    std::exception_ptr error;

    /// Coroutine frames live in the block pool, side by side in start order.
    static void* operator new(size_t bytes) { return BlockPool::Allocate(bytes); }
    static void operator delete(void* frame, size_t bytes) noexcept { BlockPool::Free(frame, bytes); }

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    std::suspend_always yield_value(std::nullptr_t) noexcept {
        yielded = std::monostate();
        return {};
    }
    std::suspend_always yield_value(WaitForSeconds wait) noexcept {
        yielded = wait;
        return {};
    }
    std::suspend_always yield_value(WaitForSecondsRealtime wait) noexcept {
        yielded = wait;
        return {};
    }
    std::suspend_always yield_value(WaitForFixedUpdate wait) noexcept {
        yielded = wait;
        return {};
    }
    std::suspend_always yield_value(WaitForEndOfFrame wait) noexcept {
        yielded = wait;
        return {};
    }
    template <typename T>
    requires std::derived_from<T, CustomYieldInstruction> std::suspend_always yield_value(
        std::shared_ptr<T> wait)
    noexcept {
        yielded = std::shared_ptr<CustomYieldInstruction>(std::move(wait));
        return {};
    }
    template <typename T>
    requires std::derived_from<std::remove_cvref_t<T>, CustomYieldInstruction> std::suspend_always
    yield_value(T&& wait) {
        yielded = std::shared_ptr<CustomYieldInstruction>(
            std::make_shared<std::remove_cvref_t<T>>(std::forward<T>(wait)));
        return {};
    }
    template <typename T>
    requires std::derived_from<T, AsyncOperation> std::suspend_always yield_value(
        std::shared_ptr<T> operation)
    noexcept {
        yielded = std::shared_ptr<AsyncOperation>(std::move(operation));
        return {};
    }
    std::suspend_always yield_value(Coroutine coroutine) noexcept {
        yielded = coroutine;
        return {};
    }
    std::suspend_always yield_value(Routine routine) noexcept {
        yielded = std::move(routine);
        return {};
    }
};

namespace detail {

/// The shared state behind a routine's copies: the coroutine frame until it ends or is stopped.
struct RoutineFrame {
    explicit RoutineFrame(std::coroutine_handle<Routine::promise_type> h) noexcept : handle(h) {}
    ~RoutineFrame() { Destroy(); }
    RoutineFrame(const RoutineFrame&) = delete;
    RoutineFrame& operator=(const RoutineFrame&) = delete;

    /// Destroys the coroutine frame (its locals' destructors run); harmless when already gone.
    void Destroy() noexcept {
        std::coroutine_handle<Routine::promise_type> h = handle;
        handle = nullptr;
        if (h) {
            h.destroy();
        }
    }

    std::coroutine_handle<Routine::promise_type> handle;
    bool started = false;
};

}  // namespace detail

inline Routine Routine::promise_type::get_return_object() {
    return Routine(std::allocate_shared<detail::RoutineFrame>(
        BlockAllocator<detail::RoutineFrame>(), std::coroutine_handle<promise_type>::from_promise(*this)));
}

inline bool Routine::get_isStarted() const noexcept {
    return frame_ != nullptr && frame_->started;
}

}  // namespace engine

template <>
struct std::hash<engine::Routine> {
    size_t operator()(const engine::Routine& routine) const noexcept { return routine.Hash(); }
};
