// vkCrashSignalHandler: registration under one lock, and the signal path over fixed tables.
#include "platform/device/vkCrashSignalHandler.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace device {
namespace {

// Installs one signal handler for the registered signals and runs a chain of callbacks when one
// arrives. Registration takes this lock and appends to fixed tables; the signal path takes no lock
// and relies on the atomic counts to see finished entries. Entry 0 is ForwardToPreviousAction,
// which runs the later callbacks first. If they do not handle the signal, it puts the earlier
// action back and OnSignal raises the signal again.
std::mutex& RegistrationLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

}  // namespace

// Gives null when the alternate stack cannot be allocated, and keeps giving null, since the
// initializer runs only once.
vkCrashSignalHandler* vkCrashSignalHandler::sharedHandler() {
    // Never destroyed: a signal may arrive while the process exits.
    static vkCrashSignalHandler* shared = [] {
        void* stack = std::malloc(AlternateStackBytes);
        if (stack == nullptr) {
            return static_cast<vkCrashSignalHandler*>(nullptr);
        }
        auto* made = new vkCrashSignalHandler();
        made->alternateStack = stack;
        return made;
    }();
    return shared;
}

// The caller holds the registration lock, so there is one writer at a time and the relaxed load is
// enough.
bool vkCrashSignalHandler::Append(Callback callback, void* context) {
    const size_t count = callbackCount.load(std::memory_order_relaxed);
    if (count >= MaxCallbacks) {
        return false;
    }
    callbacks[count] = {callback, context};
    // Published after the entry is written: the signal path reads the count first.
    callbackCount.store(count + 1, std::memory_order_release);
    return true;
}

bool vkCrashSignalHandler::registerHandlerWithSignal(int signal, std::string* error) {
    std::lock_guard<std::mutex> hold(RegistrationLock());
    if (!installed) {
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = AlternateStackBytes;
        // sigaltstack sets the stack of the calling thread alone. On failure installed stays
        // false, so the next registration tries again.
        if (::sigaltstack(&stack, nullptr) != 0) {
            SetError(error, std::string("sigaltstack: ") + std::strerror(errno));
            return false;
        }
        // Must be the first entry, because OnSignal starts at index 0 and forwarding has to
        // enclose the other callbacks.
        Append(&ForwardToPreviousAction, nullptr);
        installed = true;
    }
    const size_t count = previousCount.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count; ++i) {
        // A second registration would save OnSignal as its own previous action, and forwarding
        // would then lead back here.
        if (previous[i].signal == signal) {
            return true;
        }
    }
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0) {
        SetError(error, std::string("sigaction: ") + std::strerror(errno));
        return false;
    }
    if (before.sa_handler == SIG_IGN) {
        return true;  // an ignored signal is no crash of ours
    }
    if (count >= MaxSignals) {
        SetError(error, "too many signals");
        return false;
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK lets the handler run when the thread's normal stack is exhausted; SA_SIGINFO
    // selects the handler form with three arguments.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    action.sa_sigaction = &OnSignal;
    previous[count].signal = signal;
    // The same call that installs the handler fills in the replaced action. The count grows only
    // on success, so a failed slot is used again.
    if (::sigaction(signal, &action, &previous[count].action) != 0) {
        SetError(error, std::string("sigaction: ") + std::strerror(errno));
        return false;
    }
    previousCount.store(count + 1, std::memory_order_release);
    return true;
}

bool vkCrashSignalHandler::registerHandlerForSignal(int signal, Callback callback, void* context,
                                                    std::string* error) {
    // This call takes and releases the lock itself, so the lock below must come after it;
    // std::mutex cannot be locked twice by one thread.
    if (!registerHandlerWithSignal(signal, error)) {
        return false;
    }
    std::lock_guard<std::mutex> hold(RegistrationLock());
    // The entry does not store the signal, so a callback can be run for any signal registered here
    // and must look at its argument. If the table is full, the signal stays registered.
    if (!Append(callback, context)) {
        SetError(error, "too many callbacks");
        return false;
    }
    return true;
}

void vkCrashSignalHandler::resetSigaction() {
    vkCrashSignalHandler* shared = sharedHandler();
    if (shared == nullptr) {
        return;
    }
    const size_t count = shared->previousCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i) {
        ::sigaction(shared->previous[i].signal, &shared->previous[i].action, nullptr);
    }
}

void vkCrashSignalHandler::OnSignal(int signal, siginfo_t* info, void* threadContext) {
    // Calls made in the handler may change errno, which the interrupted code could be about to
    // read.
    const int savedErrno = errno;
    if (!RunEntry(0, signal, info, threadContext)) {
        // Pending until this handler returns, then delivered to the action put back.
        ::raise(signal);
    }
    errno = savedErrno;
}

bool vkCrashSignalHandler::RunEntry(size_t index, int signal, siginfo_t* info, void* threadContext) {
    vkCrashSignalHandler* shared = sharedHandler();
    const size_t count = shared ? shared->callbackCount.load(std::memory_order_acquire) : 0;
    if (index >= count) {
        return false;
    }
    // Lives on this stack frame, so a callback may use it only until it returns. With three
    // entries, index 0 gets next 1, index 1 gets next 2 and index 2 gets null.
    const Next next{index + 1};
    const CallbackEntry& entry = shared->callbacks[index];
    // The chain does not move on by itself: a callback that does not call RunNext ends it, and its
    // result stands.
    return entry.callback(signal, info, threadContext, entry.context, index + 1 < count ? &next : nullptr);
}

bool vkCrashSignalHandler::RunNext(const Next* next, int signal, siginfo_t* info, void* threadContext) {
    return next != nullptr && RunEntry(next->index, signal, info, threadContext);
}

bool vkCrashSignalHandler::ForwardToPreviousAction(int signal, siginfo_t* info, void* threadContext, void*,
                                                   const Next* next) {
    // A true result means a later callback handled the signal, so the handlers stay installed.
    if (RunNext(next, signal, info, threadContext)) {
        return true;
    }
    vkCrashSignalHandler* shared = sharedHandler();
    const size_t count = shared->previousCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i) {
        if (shared->previous[i].signal == signal) {
            ::sigaction(signal, &shared->previous[i].action, nullptr);
            break;
        }
    }
    // False tells OnSignal to raise the signal again, now for the action just put back.
    return false;
}

}  // namespace device
