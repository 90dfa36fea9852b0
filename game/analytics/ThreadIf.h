// The client's thread base: one thread per start, self-deleting or restartable, joined by its owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/base/Thread.h"
#include "game/analytics/Mutex.h"

namespace game::VarkelUtil {

/// A thread object. `Start` runs `Run` on a new thread; when `Run` returns, a self-deleting object
/// deletes itself, any other clears its running flag and may be started again. A self-deleting thread
/// is detached at its start; any other is joined by `Start` (a finished run) and by the destructor.
/// `Start` and the destructor belong to the owner's thread.
class ThreadIf {
public:
    static constexpr int kArgumentSlots = 5;
    /// The work of a thread built without a subclass; receives the five argument slots.
    using Callback = void (*)(void** arguments);

    explicit ThreadIf(bool selfDeleting = false, Callback callback = nullptr);
    /// Joins a thread that is still running (see `Join`).
    virtual ~ThreadIf();
    ThreadIf(const ThreadIf&) = delete;
    ThreadIf& operator=(const ThreadIf&) = delete;

    /// False when a thread of this object is still running or none can be created.
    virtual bool Start();
    /// Sets the stop flag (the client's thread bodies end by their own conditions).
    virtual void Stop();
    /// The thread body: the callback with the argument slots, when there is one.
    virtual void Run();

    /// True from a successful `Start` until the body has returned. The flag is claimed atomically by
    /// `Start` and cleared by the thread itself.
    bool IsRunning() const { return running.load(); }
    /// Waits until a thread of an object that does not delete itself has ended. A subclass whose `Run`
    /// uses its own members calls it from its destructor, before those members go.
    void Join();
    /// Stores `argument` in the first empty slot; dropped when all five are used.
    void AddCallbackArg(void* argument);
    /// Whether `Stop` was called.
    bool StopRequested();
    /// Sleeps the calling thread for `milliseconds` (negative counts as 0).
    static void SleepMs(int64_t milliseconds);

private:
    static void ThreadEntry(ThreadIf* self);

    engine::Thread thread;
    std::atomic<bool> running{false};
    std::atomic<std::thread::id> runner{};
    Callback callback;
    void* arguments[kArgumentSlots] = {};
    bool stop = false;
    Mutex mutex;
    const bool selfDeleting;
};

}  // namespace game::VarkelUtil
