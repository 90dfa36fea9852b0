// CoroutineScheduler: running routines, their waits and the frame passes that resume them; delayed calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/runtime/Coroutine.h"
#include "engine/runtime/Routine.h"

namespace engine {

class MethodInfo;

/// Owned by the player; main thread only. Waiting routines are resumed in start order. A routine never
/// resumes in the pass during which it yielded, and frame waits never in the frame of the yield.
class CoroutineScheduler {
public:
    CoroutineScheduler() = default;
    /// Destroys every remaining coroutine frame (locals' destructors run), calling nothing else.
    ~CoroutineScheduler();
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;

    /// The running player's scheduler; raises `InvalidOperationError` when no player exists.
    static CoroutineScheduler& Current();

    /// `MonoBehaviour::StartCoroutine`.
    Coroutine Start(MonoBehaviour& owner, Routine routine);
    /// Stops `coroutine` when `owner` started it.
    void Stop(const MonoBehaviour& owner, const Coroutine& coroutine);
    /// Stops `owner`'s coroutines whose outermost routine is `routine`.
    void Stop(const MonoBehaviour& owner, const Routine& routine);
    /// Stops every coroutine of `owner` (also when it leaves the active hierarchy or is destroyed).
    void StopAll(const MonoBehaviour& owner);

    /// `MonoBehaviour::Invoke`, `CancelInvoke`, `IsInvoking`.
    void Invoke(MonoBehaviour& owner, std::string_view methodName, float seconds);
    void CancelInvoke(const MonoBehaviour& owner);
    void CancelInvoke(const MonoBehaviour& owner, std::string_view methodName);
    bool IsInvoking(const MonoBehaviour& owner, std::string_view methodName) const;

    /// The coroutine phase: one pass over the frame, timed, custom and operation waits, then the due
    /// delayed calls.
    void RunFramePass();
    /// After each fixed step's `FixedUpdate`: the routines waiting for it.
    void RunFixedUpdatePass();
    /// The end of the frame: the routines waiting for it.
    void RunEndOfFramePass();

    /// Stops the routines and drops the delayed calls whose owner is destroyed, so no frame outlives its
    /// owner's memory (the player calls this before freeing destroyed objects).
    void StopOrphans();

    /// Destroys every coroutine frame (innermost first) and drops the delayed calls, calling nothing.
    void DestroyAll() noexcept;

    /// Coroutines started and not yet ended.
    size_t get_runningCount() const noexcept { return records_.size(); }
    /// Delayed calls waiting.
    size_t get_invokeCount() const noexcept { return calls_.size(); }

private:
    enum class Wait {
        Running,
        NextFrame,
        Seconds,
        Realtime,
        Custom,
        Operation,
        FixedUpdate,
        EndOfFrame,
        Child,
        ChildStopped  // the awaited child was stopped: the next frame pass resumes this one
    };

    struct Record {
        uint64_t id = 0;
        Ref<MonoBehaviour> owner;
        ObjectId ownerId;
        std::string ownerClass;
        std::string ownerName;
        std::vector<Routine> stack;  // the outermost routine first, the one running innermost last
        Wait wait = Wait::Running;
        uint64_t serial = 0;  // counts the yields, so a pass acts only on the wait it saw
        int64_t frame = 0;    // the frame of the yield
        int64_t due = 0;
        std::shared_ptr<CustomYieldInstruction> custom;
        std::shared_ptr<AsyncOperation> operation;
        uint64_t child = 0;
        std::vector<uint64_t> waiters;
        bool running = false;
        bool stopRequested = false;
    };

    struct DelayedCall {
        uint64_t sequence = 0;
        Ref<MonoBehaviour> owner;
        ObjectId ownerId;
        std::string methodName;
        const MethodInfo* method = nullptr;
        int64_t due = 0;
        int64_t frame = 0;
    };

    Record* Find(uint64_t id) noexcept;
    /// Steps the routine until it waits, ends, fails or is stopped.
    void Drive(uint64_t id);
    /// Takes the routine's yield: sets its wait, or returns true when it goes on at once.
    bool Arm(Record& record, YieldValue yielded);
    /// Resumes a waiting routine whose owner is still active, else ends it.
    void Resume(uint64_t id);
    void RequestStop(uint64_t id);
    /// Removes the routine and destroys its frames innermost first. The routines waiting on it resume
    /// now when it ended on its own (in its step); when it was `stopped` they resume in the next frame
    /// pass, so no game code runs inside the call that stopped it.
    void Finish(uint64_t id, bool stopped);
    void LogFailure(const Record& record, const std::exception_ptr& error);
    /// (id, serial) of the routines `selects` picks, in start order.
    std::vector<std::pair<uint64_t, uint64_t>> Snapshot(bool (*selects)(const Record& record)) const;
    void RunDueCalls();

    std::map<uint64_t, std::unique_ptr<Record>> records_;
    std::vector<DelayedCall> calls_;  // by due time, then call order
    uint64_t nextCallSequence_ = 1;
};

}  // namespace engine
