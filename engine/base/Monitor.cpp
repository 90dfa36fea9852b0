// The monitor's ownership, depth and waiter queue, kept under one internal mutex.
#include "engine/base/Monitor.h"

#include <chrono>
#include <string>

#include "engine/base/Exception.h"

namespace engine {

// Builds a re-entrant lock from `owner` and `depth`, where depth 0 means free; the internal mutex
// protects these fields and is not held while the caller owns the monitor. Threads that want in
// sleep on `entryChanged` and threads in `Wait` sleep on `pulses`, so a release does not disturb
// those waiting for a pulse. A pulsed thread must still win the monitor back before `Wait`
// returns.
void Monitor::Enter() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(state);
    if (owner == self) {
        ++depth;
        return;
    }
    entryChanged.wait(lock, [&] { return depth == 0; });
    owner = self;
    depth = 1;
}

bool Monitor::TryEnter() {
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(state);
    if (owner == self) {
        ++depth;
        return true;
    }
    if (depth != 0) {
        return false;
    }
    owner = self;
    depth = 1;
    return true;
}

// Call with `state` locked; it reads `owner` and `depth` without locking.
void Monitor::CheckOwner(const char* what) const {
    if (depth == 0 || owner != std::this_thread::get_id()) {
        throw InvalidOperationError(std::string("Monitor::") + what +
                                    ": the calling thread does not hold the monitor");
    }
}

void Monitor::Exit() {
    std::lock_guard<std::mutex> lock(state);
    CheckOwner("Exit");
    if (--depth == 0) {
        owner = std::thread::id();
        // One thread is enough to wake, since just one can take the monitor.
        entryChanged.notify_one();
    }
}

bool Monitor::IsEntered() const {
    std::lock_guard<std::mutex> lock(state);
    return depth != 0 && owner == std::this_thread::get_id();
}

bool Monitor::Wait(int32_t timeoutMs) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(state);
    CheckOwner("Wait");
    if (timeoutMs < -1) {
        throw ArgumentOutOfRangeError("Monitor::Wait: timeout " + std::to_string(timeoutMs) + " below -1");
    }
    // A thread that entered three times gives up all three levels here and gets depth 3 back at
    // the end.
    const int32_t savedDepth = depth;
    depth = 0;
    owner = std::thread::id();
    entryChanged.notify_one();

    // Lives on this stack while the queue points to it, so it must be off the queue before the
    // method returns.
    Waiter waiter;
    const auto position = waiters.insert(waiters.end(), &waiter);
    if (timeoutMs < 0) {
        pulses.wait(lock, [&] { return waiter.pulsed; });
    } else {
        pulses.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiter.pulsed; });
    }
    const bool pulsed = waiter.pulsed;
    if (!pulsed) {
        waiters.erase(position);  // a pulsed waiter was already taken off the queue
    }
    entryChanged.wait(lock, [&] { return depth == 0; });
    owner = self;
    depth = savedDepth;
    return pulsed;
}

void Monitor::Pulse() {
    std::lock_guard<std::mutex> lock(state);
    CheckOwner("Pulse");
    if (!waiters.empty()) {
        waiters.front()->pulsed = true;
        waiters.pop_front();
        // All waiters share this condition, so waking a single one could pick a thread whose flag
        // is not set.
        pulses.notify_all();
    }
}

void Monitor::PulseAll() {
    std::lock_guard<std::mutex> lock(state);
    CheckOwner("PulseAll");
    for (Waiter* waiter : waiters) {
        waiter->pulsed = true;
    }
    waiters.clear();
    pulses.notify_all();
}

}  // namespace engine
