// A re-entrant lock with wait and pulse, as the runtime's monitors behave.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

namespace engine {

/// The owner may enter again; it must exit as often as it entered. `Wait` releases every level and
/// takes them back; a pulse wakes the waiters that were waiting when it was sent, oldest first.
/// Exiting, waiting or pulsing without holding the monitor raises `InvalidOperationError`.
class Monitor {
public:
    Monitor() = default;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    /// Blocks until this thread holds the monitor (at once when it already does).
    void Enter();
    /// True when the monitor was taken without waiting.
    bool TryEnter();
    /// Leaves one level.
    void Exit();
    /// Whether the calling thread holds the monitor.
    bool IsEntered() const;

    /// Releases the monitor until pulsed, then takes it back at the same depth. With a timeout in
    /// milliseconds (-1 for none), false when it ran out before a pulse; the monitor is held again
    /// either way.
    bool Wait(int32_t timeoutMs = -1);
    /// Wakes the longest-waiting thread / every waiting thread.
    void Pulse();
    void PulseAll();

private:
    struct Waiter {
        bool pulsed = false;
    };
    void CheckOwner(const char* what) const;

    mutable std::mutex state;
    std::condition_variable entryChanged;
    std::condition_variable pulses;
    std::thread::id owner;
    int32_t depth = 0;
    std::list<Waiter*> waiters;
};

}  // namespace engine
