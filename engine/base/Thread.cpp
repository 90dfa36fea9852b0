// Thread entry: the name is applied and every escaping exception is routed to the runtime's failure path.
#include "engine/base/Thread.h"

#include <pthread.h>

#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Exception.h"
#include "engine/base/Runtime.h"

namespace engine {
namespace {

// Starts named worker threads and makes sure each one ends through the failure path or a normal
// return. Start passes the name and body to a std::thread whose entry, Run, records the name in
// this thread-local and calls the body under a catch-all. The handle keeps its own copy of the
// name, so get_Name and CurrentName read different storage. Wherever a handle gives up a joinable
// std::thread, it joins or detaches it first, because destroying or overwriting a joinable one
// terminates the process.
thread_local std::string currentName;

void Run(const std::string& name, const std::function<void()>& body) {
    currentName = name;
    // Linux allows 15 bytes plus the terminator; a longer name would be refused and none set.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    try {
        body();
    } catch (...) {
        Runtime::FailUnhandled(std::current_exception(), name);
    }
}

}  // namespace

Thread Thread::Start(std::string name, std::function<void()> body) {
    if (!body) {
        throw ArgumentNullError("Thread::Start: no body for thread \"" + name + "\"");
    }
    Thread started;
    started.name = std::move(name);
    // The new thread gets its own copy of the name, so it never refers to `started`, which the
    // caller may move or destroy.
    started.thread = std::thread(Run, started.name, std::move(body));
    return started;
}

Thread::~Thread() {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
        thread.join();
    } else if (thread.joinable()) {
        thread.detach();  // a thread cannot join itself
    }
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        if (thread.joinable()) {
            if (thread.get_id() != std::this_thread::get_id()) {
                thread.join();
            } else {
                thread.detach();
            }
        }
        name = std::move(other.name);
        thread = std::move(other.thread);
    }
    return *this;
}

void Thread::Join() {
    if (!thread.joinable()) {
        throw InvalidOperationError("Thread::Join: no joinable thread \"" + name + "\"");
    }
    if (thread.get_id() == std::this_thread::get_id()) {
        throw InvalidOperationError("Thread::Join: thread \"" + name + "\" cannot join itself");
    }
    thread.join();
}

void Thread::Detach() {
    if (thread.joinable()) {
        thread.detach();
    }
}

std::string Thread::CurrentName() {
    return currentName;
}

void Thread::Sleep(int32_t milliseconds) {
    if (milliseconds < 0) {
        throw ArgumentOutOfRangeError("Thread::Sleep: " + std::to_string(milliseconds) + " ms is negative");
    }
    // Widened before the multiplication: 3,000,000 ms is 3,000,000,000 microseconds, past the
    // 32-bit range.
    Clock::get_Source().SleepMicros(static_cast<int64_t>(milliseconds) * 1000);
}

}  // namespace engine
