// The process's fatal-signal handlers: callbacks in order, chained to the actions in force before them.
#pragma once

#include <signal.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace device {

/// One shared registry. Registration takes a lock; the signal path reads fixed-size tables without one
/// and allocates nothing. The first entry of the callback list forwards to the entries after it and then
/// puts the previous action of the signal back, so that the signal, raised again, ends the process the
/// way it would have ended without us. Entries are never removed.
class vkCrashSignalHandler {
public:
    /// Lets a callback run the entries registered after it.
    struct Next {
        size_t index;
    };
    /// (signal, its information, the interrupted thread's context, the entry's context, the entries after
    /// it or null) -> handled. A callback that answers false lets the signal go on to the previous action.
    using Callback = bool (*)(int signal, siginfo_t* info, void* threadContext, void* entryContext,
                              const Next* next);

    static constexpr size_t MaxCallbacks = 64;
    static constexpr size_t MaxSignals = 32;
    static constexpr size_t AlternateStackBytes = 65536;

    /// The registry, made on first use; null when its alternate signal stack could not be allocated.
    static vkCrashSignalHandler* sharedHandler();

    /// `registerHandlerWithSignal`, then appends {callback, context} to the callback list. False (with
    /// `error` set when given) when the signal could not be registered or the list is full.
    bool registerHandlerForSignal(int signal, Callback callback, void* context, std::string* error);
    /// Installs the process handler for `signal` once, keeping the action in force before it; a signal
    /// that was ignored stays ignored (true, nothing installed). The first call also installs the
    /// alternate signal stack for the calling thread and the forwarding entry.
    bool registerHandlerWithSignal(int signal, std::string* error);
    /// Puts back every action saved by a registration, in registration order.
    static void resetSigaction();
    /// Runs the entry `next` designates (with its own successor); false when there is none.
    static bool RunNext(const Next* next, int signal, siginfo_t* info, void* threadContext);

private:
    struct CallbackEntry {
        Callback callback;
        void* context;
    };
    struct PreviousAction {
        int signal;
        struct sigaction action;
    };

    vkCrashSignalHandler() = default;
    static void OnSignal(int signal, siginfo_t* info, void* threadContext);
    static bool RunEntry(size_t index, int signal, siginfo_t* info, void* threadContext);
    static bool ForwardToPreviousAction(int signal, siginfo_t* info, void* threadContext, void* entryContext,
                                        const Next* next);
    bool Append(Callback callback, void* context);

    void* alternateStack = nullptr;
    bool installed = false;
    CallbackEntry callbacks[MaxCallbacks] = {};
    std::atomic<size_t> callbackCount{0};
    PreviousAction previous[MaxSignals] = {};
    std::atomic<size_t> previousCount{0};
};

}  // namespace device
