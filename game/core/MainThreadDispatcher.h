// MainThreadDispatcher: slow work on a background thread, its completion back on the main thread.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

/// Static. `RunAsync` may be called from the main thread; completions run only inside `Pump`.
class MainThreadDispatcher {
public:
    /// The completion of a job: `failed` is true when the work threw (the failure is logged).
    using Completion = std::function<void(bool failed)>;

    /// Starts one new thread that runs `work` (which must not touch engine objects), then queues
    /// `completion`; returns at once.
    static void RunAsync(std::function<void()> work, Completion completion);
    /// Runs every queued completion once, the most recently finished first, outside the lock (a
    /// completion may start new jobs; theirs run at a later pump). A completion that throws is logged
    /// and the others still run. Main thread.
    static void Pump();
    /// Completions queued and not yet pumped. Any thread.
    static int32_t get_PendingCount();
};

}  // namespace game
