// Coroutine: the handle of a started routine, as `StartCoroutine` returns it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// A value handle; the null one comes from a failed start. It stays non-null after the routine ends
/// (yielding a finished one goes on at once). Ids are never reused.
class Coroutine {
public:
    constexpr Coroutine() noexcept = default;
    constexpr Coroutine(std::nullptr_t) noexcept {}

    /// True for a handle of a started routine (running or finished).
    explicit operator bool() const noexcept { return id_ != 0; }
    bool operator==(const Coroutine& other) const noexcept = default;
    bool operator==(std::nullptr_t) const noexcept { return id_ == 0; }
    /// The start sequence number (0 for null); routines resume in this order.
    uint64_t get_id() const noexcept { return id_; }

private:
    friend class CoroutineScheduler;
    explicit Coroutine(uint64_t id) noexcept : id_(id) {}

    uint64_t id_ = 0;
};

}  // namespace engine
