// The dispatcher's worker threads and its completion queue.
#include "game/core/MainThreadDispatcher.h"

#include <exception>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/Mutex.h"
#include "engine/base/ScopedLock.h"
#include "engine/base/Thread.h"

namespace game {

namespace {

// Runs work on detached worker threads and hands the completions to whichever thread calls Pump.
// The worker started by RunAsync runs the work, catches what it throws, and appends a closure with
// the completion and a failed flag to one shared queue; Pump takes the whole batch and runs it.
// The gate guards the vector, which workers, Pump and get_PendingCount all touch.
struct Queue {
    engine::Mutex gate;
    std::vector<std::function<void()>> completions;
};

// Never destroyed: a worker may still queue its completion while the process exits.
Queue& TheQueue() {
    static Queue* queue = new Queue();
    return *queue;
}

void LogFailure(const char* where, const std::exception* error) {
    const std::string text = error == nullptr
                                 ? std::string("unknown exception")
                                 : std::string(engine::ExceptionTypeName(*error)) + ": " + error->what();
    engine::Log::Write(engine::LogType::Exception, std::string(where) + ": " + text);
}

}  // namespace

void MainThreadDispatcher::RunAsync(std::function<void()> work, Completion completion) {
    engine::Thread worker = engine::Thread::Start(
        "dispatch", [work = std::move(work), completion = std::move(completion)]() mutable {
            bool failed = false;
            try {
                // An empty work function throws std::bad_function_call here and counts as failed;
                // the completion is queued either way.
                work();
            } catch (const std::exception& error) {
                failed = true;
                LogFailure("MainThreadDispatcher::RunAsync", &error);
            } catch (...) {
                failed = true;
                LogFailure("MainThreadDispatcher::RunAsync", nullptr);
            }
            Queue& queue = TheQueue();
            engine::ScopedLock<engine::Mutex> lock(queue.gate);
            queue.completions.push_back([completion = std::move(completion), failed] { completion(failed); });
        });
    worker.Detach();
}

void MainThreadDispatcher::Pump() {
    std::vector<std::function<void()>> ready;
    {
        Queue& queue = TheQueue();
        engine::ScopedLock<engine::Mutex> lock(queue.gate);
        // Swapping under the gate lets the completions run unlocked, so workers can go on
        // queueing; what they add waits for the next Pump.
        ready.swap(queue.completions);
    }
    // The newest runs first: A, B, C queued in that order run as C, B, A. One that throws is
    // logged and the rest still run.
    for (auto it = ready.rbegin(); it != ready.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception& error) {
            LogFailure("MainThreadDispatcher::Pump", &error);
        } catch (...) {
            LogFailure("MainThreadDispatcher::Pump", nullptr);
        }
    }
}

int32_t MainThreadDispatcher::get_PendingCount() {
    Queue& queue = TheQueue();
    engine::ScopedLock<engine::Mutex> lock(queue.gate);
    // Leaves out work still running and the batch a Pump has already taken.
    return static_cast<int32_t>(queue.completions.size());
}

}  // namespace game
