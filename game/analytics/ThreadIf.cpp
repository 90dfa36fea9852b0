// ThreadIf: starting, running and ending one thread, with no thread left behind.
#include "game/analytics/ThreadIf.h"

#include <chrono>
#include <exception>
#include <system_error>

#include "game/analytics/LogFacility.h"

namespace game::VarkelUtil {

ThreadIf::ThreadIf(bool deletesItself, Callback work) : callback(work), selfDeleting(deletesItself) {}

ThreadIf::~ThreadIf() {
    Join();
}

void ThreadIf::Join() {
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

bool ThreadIf::Start() {
    bool idle = false;
    if (!running.compare_exchange_strong(idle, true)) {
        return false;
    }
    if (thread.joinable()) {
        thread.join();  // the previous run has ended: its flag was cleared on its way out
    }
    // Read before the thread exists: a self-deleting object may be gone as soon as it does.
    const bool detach = selfDeleting;
    try {
        std::thread started(&ThreadIf::ThreadEntry, this);
        if (detach) {
            started.detach();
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
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0));
}

void ThreadIf::ThreadEntry(ThreadIf* self) {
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
        self->running.store(false);
    }
}

}  // namespace game::VarkelUtil
