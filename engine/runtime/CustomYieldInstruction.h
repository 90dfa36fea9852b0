// CustomYieldInstruction: a wait whose condition the routine's author writes; WaitUntil and WaitWhile.
#pragma once

#include <functional>
#include <utility>

namespace engine {

/// Asked once when yielded (not waiting: the routine goes on at once), then once per frame in the
/// coroutine phase until it stops waiting. Yield it by value (copied) or as a `std::shared_ptr`.
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    /// True while the routine must keep waiting. An exception ends the routine (logged).
    virtual bool keepWaiting() = 0;
};

/// Waits until `predicate` returns true.
class WaitUntil : public CustomYieldInstruction {
public:
    explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool keepWaiting() override { return !predicate_(); }

private:
    std::function<bool()> predicate_;
};

/// Waits while `predicate` returns true.
class WaitWhile : public CustomYieldInstruction {
public:
    explicit WaitWhile(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool keepWaiting() override { return predicate_(); }

private:
    std::function<bool()> predicate_;
};

}  // namespace engine
