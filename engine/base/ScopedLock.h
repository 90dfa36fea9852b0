// Holds a lock for a scope and remembers whether it took it, so it never releases what it did not hold.
#pragma once

#include <concepts>

namespace engine {

/// For any lock with `Lock()`/`Unlock()` (`Mutex`, `ErrorCheckMutex`) or `Enter()`/`Exit()` (`Monitor`).
/// A `Lock()` that returns false (an owner relock of an `ErrorCheckMutex`) leaves the holder unlocked.
template <typename Lockable>
class ScopedLock {
public:
    explicit ScopedLock(Lockable& target) : lockable(target) {
        if constexpr (requires { target.Enter(); }) {
            target.Enter();
            locked = true;
        } else if constexpr (requires {
                                 { target.Lock() } -> std::same_as<bool>;
                             }) {
            locked = target.Lock();
        } else {
            target.Lock();
            locked = true;
        }
    }
    ~ScopedLock() { Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    /// Whether this holder took the lock and still holds it.
    bool get_Locked() const { return locked; }
    /// Releases the lock early when held; later calls do nothing.
    void Unlock() {
        if (!locked) {
            return;
        }
        locked = false;
        if constexpr (requires { lockable.Exit(); }) {
            lockable.Exit();
        } else {
            lockable.Unlock();
        }
    }

private:
    Lockable& lockable;
    bool locked = false;
};

}  // namespace engine
