// CoroutineScheduler: running routines, their waits and the frame passes that resume them; delayed calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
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
    size_t get_invokeCount() const noexcept {
        return calls_.size() - callsHead_ + static_cast<size_t>(dueWaiting_);
    }

private:
    enum class Wait : uint8_t {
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

    /// A coroutine's routines, outermost first: the outermost in place (its handle is read with the record),
    /// the nested ones, which few coroutines have, in a list made when first needed and kept for reuse.
    class RoutineStack {
    public:
        bool empty() const noexcept { return !outer_; }
        Routine& front() noexcept { return outer_; }
        const Routine& front() const noexcept { return outer_; }
        Routine& back() noexcept { return Nested() ? nested_->back() : outer_; }
        const Routine& back() const noexcept { return Nested() ? nested_->back() : outer_; }
        void push_back(Routine routine) {
            if (!outer_) {
                outer_ = std::move(routine);
                return;
            }
            if (!nested_) {
                nested_ = std::make_unique<NestedList>();
            }
            nested_->push_back(std::move(routine));
        }
        void pop_back() noexcept {
            if (Nested()) {
                nested_->pop_back();
            } else {
                outer_ = Routine();
            }
        }
        /// Drops the routines, keeping the list's buffer.
        void clear() noexcept {
            if (nested_) {
                nested_->clear();
            }
            outer_ = Routine();
        }
        /// Calls `visit` on each routine, innermost first.
        template <typename Visit>
        void ForEachInnermostFirst(const Visit& visit) {
            if (nested_) {
                for (auto routine = nested_->rbegin(); routine != nested_->rend(); ++routine) {
                    visit(*routine);
                }
            }
            if (outer_) {
                visit(outer_);
            }
        }

    private:
        using NestedList = std::vector<Routine, BlockAllocator<Routine>>;
        bool Nested() const noexcept { return nested_ && !nested_->empty(); }

        // Null routines are never pushed, so a null outermost means an empty stack.
        Routine outer_;
        std::unique_ptr<NestedList> nested_;
    };

    // Two cache lines: what the passes read of every waiting routine and what ending it reads first, then
    // the rarer waits. What only a failure log reads (the owner's class and start-time name) is kept apart,
    // by the record's number, so ending a routine never touches it.
    struct alignas(64) Record {
        uint64_t id = 0;
        uint64_t serial = 0;  // counts the yields, so a pass acts only on the wait it saw
        int64_t frame = 0;    // the frame of the yield
        int64_t due = 0;
        Wait wait = Wait::Running;
        bool running = false;
        bool stopRequested = false;
        /// Ended: out of the table, its shell kept until the running pass is over.
        bool finished = false;
        /// Its place in the start order.
        uint32_t slot = 0;
        Ref<MonoBehaviour> owner;
        RoutineStack stack;  // the outermost routine first, the one running innermost last
        uint64_t child = 0;
        std::shared_ptr<CustomYieldInstruction> custom;
        std::shared_ptr<AsyncOperation> operation;
        /// The routines waiting for this one to end (made when first needed, kept for reuse).
        std::unique_ptr<std::vector<uint64_t>> waiters;
        /// Its place among all records, fixed for the record's life: the index of its owner's label.
        uint32_t number = 0;
    };
    /// What a failure log names: the owner's class and the owner's name when the routine started (the
    /// name is read from the owner while it lives).
    struct OwnerLabel {
        /// Type names live as long as the program.
        const std::string* ownerClass = nullptr;
        std::string ownerName;
    };
    /// A routine a pass picked, reached without a search while its shell lives.
    struct Picked {
        Record* record;
        uint64_t id;
        uint64_t serial;
        /// The record while the routine has not ended (a shell reused for another routine is not it).
        Record* Live() const noexcept { return record->finished || record->id != id ? nullptr : record; }
    };

    struct DelayedCall {
        uint64_t sequence = 0;
        Ref<MonoBehaviour> owner;
        ObjectId ownerId;
        std::string methodName;
        const MethodInfo* method = nullptr;
        int64_t due = 0;
        int64_t frame = 0;
        /// Taken out of the due list: run, running or cancelled.
        bool gone = false;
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
    /// Prefetches what ending the routines started after the one at `slot` will read.
    void PrefetchAfter(uint32_t slot) const noexcept;
    void LogFailure(const Record& record, const std::exception_ptr& error);
    /// The routines `selects` picks, in start order, in `picked` (cleared first), leaving out those before
    /// the first one `idle` does not accept.
    template <typename Selects, typename Idle>
    void Snapshot(const Selects& selects, const Idle& idle, std::vector<Picked>& picked);
    /// Resumes every routine the snapshot selects that is still the one picked (the unconditional passes).
    void ResumeSnapshot(bool (*selects)(const Record& record));
    void RunDueCalls();
    /// Sorts the calls appended out of order into the waiting ones.
    void SettleCalls();
    /// Drops the waiting calls `drops` accepts (their owners' counts kept), keeping the others' order.
    template <typename Drops>
    void EraseCalls(const Drops& drops);
    /// Drops `owner`'s delayed calls that `matches` accepts, waiting or due in the running pass.
    template <typename Matches>
    void DropCalls(const MonoBehaviour& owner, const Matches& matches);
    /// Keeps the owner's count of delayed calls (a dead owner has none to keep).
    static void CountCalls(const DelayedCall& call, int32_t change) noexcept;

    /// Running routines by id. Open addressing with linear probing over a power-of-two table; an id's
    /// home slot folds its high bits into its low ones, so ids started one after another sit side by side
    /// (a walk over routines in start order reads the table in order).
    class RecordTable {
    public:
        Record* Find(uint64_t id) const noexcept;
        /// Adds `record` under its id, which is not in the table.
        void Insert(Record* record);
        /// Removes `id`; returns its record, or null when absent.
        Record* Erase(uint64_t id) noexcept;
        size_t size() const noexcept { return count_; }
        bool empty() const noexcept { return count_ == 0; }

    private:
        struct Slot {
            uint64_t id = 0;  // 0: empty (ids start at 1)
            Record* record = nullptr;
        };
        size_t Home(uint64_t id) const noexcept;

        std::vector<Slot> slots_;
        size_t count_ = 0;
        int32_t bits_ = 0;
    };

    /// A record in its first state, from the pool: records live in cache-line-aligned blocks and are
    /// reused last-ended first, so starting a routine allocates nothing once the pool has grown and the
    /// start order's records sit close together.
    Record* NewRecord();
    /// Puts `record` back in its first state, keeping its buffers (what it holds is released now).
    static void Clear(Record& record) noexcept;
    /// Clears `record` and returns it to the pool.
    void Recycle(Record* record) noexcept;
    /// Returns the shells of ended routines (cleared as they ended) to the pool.
    void RecycleEnded() noexcept;

    /// Appends `record` to the start order.
    void Enter(Record* record);
    /// Takes the record out of the table and the start order (leaving a hole there).
    Record* Withdraw(uint64_t id);
    /// True once the start order's holes are over half of it: the next walk or append closes them. They
    /// are not closed as routines end, so a frame ending many renumbers only what is left, once.
    bool OrderWantsClosing() const noexcept;
    void CloseOrder() noexcept;

    // The running routines by id (looked up, never walked), and in start order (nulls where routines
    // ended, cleared away by the next pass or start once they are half). Each owner also lists its running
    // coroutines, in start order, so stopping them touches nothing else; and counts its delayed calls,
    // waiting or due, so owners without any cost nothing to cancel.
    RecordTable records_;
    std::vector<Record*> order_;
    size_t orderHoles_ = 0;
    // Shells of routines ended since the last pass finished (so a pass's picks stay readable).
    std::vector<Record*> ended_;
    /// Destroys a block's records and gives its slab back.
    static constexpr size_t kRecordsPerBlock = BlockPool::kSlabBytes / sizeof(Record);
    struct RecordBlockDeleter {
        void operator()(Record* block) const noexcept;
    };
    std::vector<std::unique_ptr<Record, RecordBlockDeleter>> recordBlocks_;
    std::vector<Record*> freeRecords_;
    // By record number.
    std::vector<OwnerLabel> labels_;
    // Waiting calls from `callsHead_` on, by (due time, call order) up to `callsSorted_`; calls appended
    // out of order after it are sorted in when the table is next read in order. Due calls leave from the
    // front, so the slots before `callsHead_` are spent until they are cleared away.
    std::vector<DelayedCall> calls_;
    size_t callsHead_ = 0;
    size_t callsSorted_ = 0;
    // The buffer a pass's picks are gathered in, kept between passes.
    std::vector<Picked> picked_;
    // The calls the running pass took out as due, in order; they count as waiting until their turn.
    std::vector<DelayedCall> due_;
    int32_t dueWaiting_ = 0;
    uint64_t nextCallSequence_ = 1;
};

}  // namespace engine
