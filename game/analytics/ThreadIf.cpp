// ThreadIf: starting, running and ending one thread, with no thread left behind.
#include "game/analytics/ThreadIf.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "game/analytics/LogFacility.h"

namespace game::VarkelUtil {

ThreadIf::ThreadIf(bool deletesItself, Callback work) : callback(work), selfDeleting(deletesItself) {}

ThreadIf::~ThreadIf() {
    Join();
}

void ThreadIf::Join() {
    if (!thread.get_IsJoinable()) {
        return;
    }
    if (runner.load() == std::this_thread::get_id()) {
        thread.Detach();  // an owner ending on its own thread cannot wait for itself
    } else {
        thread.Join();
    }
}

bool ThreadIf::Start() {
    bool idle = false;
    if (!running.compare_exchange_strong(idle, true)) {
        return false;
    }
    if (thread.get_IsJoinable()) {
        thread.Join();  // the previous run has ended: its flag was cleared on its way out
    }
    // Read before the thread exists: a self-deleting object may be gone as soon as it does.
    const bool detach = selfDeleting;
    try {
        engine::Thread started = engine::Thread::Start("analytics", [this] { ThreadEntry(this); });
        if (detach) {
            started.Detach();
        } else {
            thread = std::move(started);
        }
    } catch (const std::system_error&) {
        running.store(false);
        return false;
    }
    return true;
}

void ThreadIf::Stop() {
    ScopedLock hold(mutex);
    stop = true;
}

bool ThreadIf::StopRequested() {
    ScopedLock hold(mutex);
    return stop;
}

void ThreadIf::Run() {
    if (callback != nullptr) {
        callback(arguments);
    }
}

void ThreadIf::AddCallbackArg(void* argument) {
    for (void*& slot : arguments) {
        if (slot == nullptr) {
            slot = argument;
            return;
        }
    }
}

void ThreadIf::SleepMs(int64_t milliseconds) {
    engine::Thread::Sleep(static_cast<int32_t>(std::clamp<int64_t>(milliseconds, 0, INT32_MAX)));
}

void ThreadIf::ThreadEntry(ThreadIf* self) {
    self->runner.store(std::this_thread::get_id());
    try {
        self->Run();
    } catch (const std::exception& e) {
        LogError("ThreadIf::ThreadEntry: %s", e.what());
    } catch (...) {
        LogError("ThreadIf::ThreadEntry: unknown exception");
    }
    if (self->selfDeleting) {
        delete self;
    } else {
        self->runner.store(std::thread::id());
        self->running.store(false);
    }
}

}  // namespace game::VarkelUtil
