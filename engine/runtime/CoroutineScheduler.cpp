// Coroutine records, stepping, the wait passes, stopping and delayed calls.
#include "engine/runtime/CoroutineScheduler.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodInfo.h"
#include "engine/object/TypeInfo.h"
#include "engine/runtime/Player.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

// Ids continue across players, so a handle kept from an earlier one never names a new routine.
uint64_t nextCoroutineId = 1;

int64_t FrameNow() {
    return Time::get_frameCount();
}

// Scaled microseconds as `Time.time` reads them now (the fixed clock inside a step).
int64_t ScaledNow() {
    return Time::get_inFixedTimeStep() ? Time::get_fixedTimeMicros() : Time::get_timeMicros();
}

// A null owner, as after its object is destroyed, counts as inactive, so `Resume` ends the routine
// instead of stepping it.
bool OwnerActive(const Ref<MonoBehaviour>& owner) {
    MonoBehaviour* behaviour = owner.Get();
    return behaviour != nullptr && behaviour->get_gameObject()->get_activeInHierarchy();
}

}  // namespace

CoroutineScheduler::~CoroutineScheduler() {
    DestroyAll();
}

// The calls go first. Waiting ones are counted back out of their owners and cleared, while those
// in `due_` are only marked gone, because `RunDueCalls` may be walking that list by index further
// up the stack.
void CoroutineScheduler::DestroyAll() noexcept {
    for (size_t i = callsHead_; i < calls_.size(); ++i) {
        CountCalls(calls_[i], -1);
    }
    calls_.clear();
    callsHead_ = 0;
    callsSorted_ = 0;
    for (DelayedCall& call : due_) {
        if (!call.gone) {
            call.gone = true;
            CountCalls(call, -1);
        }
    }
    dueWaiting_ = 0;
    RecycleEnded();
    // A destructor run here may start another routine; that one goes too. Frames go in start order.
    while (!records_.empty()) {
        // Table and order are emptied before any frame is destroyed. A local's destructor that
        // stops a routine then finds no record, and one that starts a routine fills the new table,
        // which the outer loop picks up on its next turn.
        records_ = RecordTable();
        std::vector<Record*> order;
        order.swap(order_);
        orderHoles_ = 0;
        for (Record* record : order) {
            if (record == nullptr) {
                continue;
            }
            record->stack.ForEachInnermostFirst([](Routine& routine) { routine.frame_->Destroy(); });
        }
        // The shells return to the pool only after the whole batch of frames is destroyed.
        // Otherwise a routine started by a destructor could be given a record that the walk above
        // has yet to visit.
        for (Record* record : order) {
            if (record != nullptr) {
                Recycle(record);
            }
        }
    }
}

// The probe has no length limit. It ends because `Insert` keeps the table at most half full, so an
// empty slot always follows. Id 0 marks an empty slot, which is why it is turned away before the
// search.
CoroutineScheduler::Record* CoroutineScheduler::RecordTable::Find(uint64_t id) const noexcept {
    if (count_ == 0 || id == 0) {
        return nullptr;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(id);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.id == id) {
            return slot.record;
        }
        if (slot.id == 0) {
            return nullptr;
        }
    }
}

// With `bits_` 4 the table has 16 slots. Id 5 folds to itself and lands in slot 5; id 18 has 18 >>
// 4 = 1, so 18 ^ 1 = 19, and 19 & 15 gives slot 3. Ids 16 to 19 land in slots 1, 0, 3 and 2, so a
// run of ids still fills neighbouring slots without a clash.
size_t CoroutineScheduler::RecordTable::Home(uint64_t id) const noexcept {
    const uint64_t folded = id ^ (id >> bits_) ^ (id >> (2 * bits_));
    return static_cast<size_t>(folded) & (slots_.size() - 1);
}

void CoroutineScheduler::RecordTable::Insert(Record* record) {
    // At most half full, so probes stay short.
    if ((count_ + 1) * 2 > slots_.size()) {
        // The first insert makes 16 slots; the ninth entry, as 9 * 2 > 16, doubles them to 32.
        // Homes depend on `bits_`, so every entry has to be placed again. The inner `Insert` calls
        // cannot grow the table again, since the old entries fill at most a quarter of the new
        // one.
        std::vector<Slot> old = std::move(slots_);
        bits_ = old.empty() ? 4 : bits_ + 1;
        slots_.assign(size_t{1} << bits_, Slot());
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.id != 0) {
                Insert(slot.record);
            }
        }
    }
    // Robin Hood order: an entry further from its home takes the slot of one nearer to its own, so every
    // run is sorted by home and a removal stops at the first entry sitting at home.
    const size_t mask = slots_.size() - 1;
    Slot entry{record->id, record};
    size_t i = Home(entry.id);
    size_t distance = 0;
    while (slots_[i].id != 0) {
        // The mask makes the distance right across the end of the table: in 16 slots an entry with
        // home 15 sitting in slot 1 is (1 - 15) & 15 = 2 away.
        const size_t theirs = (i - Home(slots_[i].id)) & mask;
        if (theirs < distance) {
            // The displaced entry becomes the one being placed and keeps its own distance. On a
            // tie the entry already there stays.
            std::swap(entry, slots_[i]);
            distance = theirs;
        }
        i = (i + 1) & mask;
        ++distance;
    }
    slots_[i] = entry;
    ++count_;
}

// No tombstones are left; the run closes up instead. Say slots 3 to 6 hold entries with homes 3,
// 3, 4 and 6. Erasing slot 3 moves the second entry to 3 and the third to 4, stops at the fourth
// because it sits at home, and empties slot 5. Without this shift `Find` would stop at the hole
// and miss the entries behind it.
CoroutineScheduler::Record* CoroutineScheduler::RecordTable::Erase(uint64_t id) noexcept {
    if (count_ == 0 || id == 0) {
        return nullptr;
    }
    const size_t mask = slots_.size() - 1;
    size_t hole = Home(id);
    while (slots_[hole].id != id) {
        if (slots_[hole].id == 0) {
            return nullptr;
        }
        hole = (hole + 1) & mask;
    }
    Record* record = slots_[hole].record;
    --count_;
    // The entries after it that sit away from home move back one.
    for (size_t next = (hole + 1) & mask; slots_[next].id != 0 && Home(slots_[next].id) != next;
         next = (next + 1) & mask) {
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = Slot();
    return record;
}

CoroutineScheduler::Record* CoroutineScheduler::NewRecord() {
    if (freeRecords_.empty()) {
        // Blocks are slabs of the block pool: with the objects, in memory that costs few TLB entries.
        recordBlocks_.reserve(recordBlocks_.size() + 1);
        // The two lists grow before the slab is taken, so the appends that follow cannot throw
        // while the slab has no owner yet.
        labels_.reserve(labels_.size() + kRecordsPerBlock);
        auto* block = static_cast<Record*>(BlockPool::AllocateSlab());
        std::uninitialized_default_construct_n(block, kRecordsPerBlock);
        recordBlocks_.emplace_back(block);
        for (size_t i = 0; i < kRecordsPerBlock; ++i) {
            // The number is the index of the label added on the next line. Both are made once per
            // record and stay paired through every reuse.
            block[i].number = static_cast<uint32_t>(labels_.size());
            labels_.emplace_back();
        }
        freeRecords_.reserve(freeRecords_.size() + kRecordsPerBlock);
        // Pushed in reverse, because records are taken from the back: the first routine gets
        // `block[0]`, the next `block[1]`, and so on through the block.
        for (size_t i = kRecordsPerBlock; i-- > 0;) {
            freeRecords_.push_back(&block[i]);
        }
    }
    Record* record = freeRecords_.back();
    freeRecords_.pop_back();
    // An ended shell was cleared as it ended but for these two.
    record->id = 0;
    // `Finish` sets the id and this flag again after clearing the shell, so both are reset here.
    // From now on a pick that still points at this record sees a different id and `Live` gives
    // null.
    record->finished = false;
    return record;
}

// The slab is raw pool memory, so the records' destructors have to be run by hand before it is
// given back.
void CoroutineScheduler::RecordBlockDeleter::operator()(Record* block) const noexcept {
    std::destroy_n(block, kRecordsPerBlock);
    BlockPool::FreeSlab(block);
}

// Assigning a fresh `Record` releases the owner reference, the custom wait and the operation. The
// number is put back afterwards, since losing it would point the record at another one's label.
void CoroutineScheduler::Clear(Record& record) noexcept {
    // The stack's and the waiters' lists stay for the next routine; everything else starts over.
    RoutineStack stack = std::move(record.stack);
    stack.clear();
    std::unique_ptr<std::vector<uint64_t>> waiters = std::move(record.waiters);
    if (waiters) {
        waiters->clear();
    }
    const uint32_t number = record.number;
    record = Record();
    record.stack = std::move(stack);
    record.waiters = std::move(waiters);
    record.number = number;
}

void CoroutineScheduler::Recycle(Record* record) noexcept {
    Clear(*record);
    freeRecords_.push_back(record);
}

// Called once a pass has finished with its picks, or when routines are stopped or destroyed in
// bulk. Until then the ended shells stay out of the pool so that `Picked::Live` can read their
// `finished` flag.
void CoroutineScheduler::RecycleEnded() noexcept {
    // Ended shells were cleared as they ended.
    freeRecords_.insert(freeRecords_.end(), ended_.begin(), ended_.end());
    ended_.clear();
}

// Closing comes first because it renumbers the slots; the new record's slot is then simply the end
// of the list.
void CoroutineScheduler::Enter(Record* record) {
    if (OrderWantsClosing()) {
        CloseOrder();
    }
    record->slot = static_cast<uint32_t>(order_.size());
    order_.push_back(record);
    records_.Insert(record);
}

// Leaving a null in the order keeps the other records' `slot` numbers valid and lets a walk over
// `order_` go on. The record keeps its own `slot`, which `Finish` still uses for prefetching.
CoroutineScheduler::Record* CoroutineScheduler::Withdraw(uint64_t id) {
    Record* record = records_.Erase(id);
    if (record == nullptr) {
        return nullptr;
    }
    order_[record->slot] = nullptr;
    ++orderHoles_;
    return record;
}

// Both conditions must hold: 33 holes among 64 entries want closing (66 > 64), 33 among 66 do not,
// and a short list with up to 32 holes is left alone whatever its share.
bool CoroutineScheduler::OrderWantsClosing() const noexcept {
    return orderHoles_ > 32 && orderHoles_ * 2 > order_.size();
}

void CoroutineScheduler::CloseOrder() noexcept {
    std::erase(order_, nullptr);
    for (size_t slot = 0; slot < order_.size(); ++slot) {
        order_[slot]->slot = static_cast<uint32_t>(slot);
    }
    orderHoles_ = 0;
}

// The ids are gathered before anything is stopped, since ending a routine runs destructors that
// may start or stop others and so change `order_`. An id that has ended by its turn is not found
// and is skipped.
void CoroutineScheduler::StopOrphans() {
    EraseCalls([](const DelayedCall& call) { return !call.owner; });
    std::vector<uint64_t> orphans;
    for (const Record* record : order_) {
        if (record != nullptr && !record->owner) {
            orphans.push_back(record->id);
        }
    }
    for (uint64_t id : orphans) {
        RequestStop(id);
    }
    RecycleEnded();
}

CoroutineScheduler& CoroutineScheduler::Current() {
    Player* player = Player::get_current();
    if (player == nullptr) {
        throw InvalidOperationError("CoroutineScheduler::Current: no player is running");
    }
    return player->get_coroutines();
}

CoroutineScheduler::Record* CoroutineScheduler::Find(uint64_t id) noexcept {
    return records_.Find(id);
}

// The first step runs inside this call, up to the routine's first wait. A null or already started
// routine throws; an inactive owner only logs an error and yields a null handle, leaving the
// routine unstarted.
Coroutine CoroutineScheduler::Start(MonoBehaviour& owner, Routine routine) {
    if (!routine) {
        throw ArgumentNullError("MonoBehaviour::StartCoroutine: the routine is null");
    }
    if (routine.frame_->started) {
        throw InvalidOperationError("MonoBehaviour::StartCoroutine: the routine was already started");
    }
    if (!owner.get_gameObject()->get_activeInHierarchy()) {
        EngineLog(EngineLogKind::Error,
                  "MonoBehaviour::StartCoroutine: the coroutine couldn't be started "
                  "because the game object '" +
                      owner.get_name() + "' is inactive");
        return Coroutine();
    }
    routine.frame_->started = true;
    Record* record = NewRecord();
    record->id = nextCoroutineId++;
    record->owner = Ref<MonoBehaviour>(&owner);
    // The label is written now because the owner may be destroyed by the time a failure is logged.
    OwnerLabel& label = labels_[record->number];
    label.ownerClass = &owner.GetType().get_name();
    label.ownerName = owner.get_name();
    record->stack.push_back(std::move(routine));
    // The id is copied because the routine may end within `Drive`, after which the shell is
    // cleared and may already serve another routine. It is also listed with the owner before that
    // first step, so the routine can be stopped from inside it.
    const uint64_t id = record->id;
    owner.routines_.push_back(id);
    Enter(record);
    Drive(id);
    return Coroutine(id);
}

// Each turn resumes the innermost routine once, then decides from its outcome whether to go on in
// the same step, wait or end. While `running` is set, a second `Drive` returns at once and a stop
// only leaves a request, so the frame being executed is not destroyed under itself.
void CoroutineScheduler::Drive(uint64_t id) {
    Record* record = Find(id);
    if (record == nullptr || record->running) {
        return;
    }
    record->running = true;
    record->wait = Wait::Running;
    bool ended = false;
    std::exception_ptr error;
    while (true) {
        // Read on each turn, before resuming, so a stop requested while a nested routine ran to
        // its end also keeps the outer one from going on.
        if (record->stopRequested) {
            ended = true;
            break;
        }
        const std::coroutine_handle<Routine::promise_type> handle = record->stack.back().frame_->handle;
        handle.resume();
        Routine::promise_type& promise = handle.promise();
        // An error in a nested routine ends the whole coroutine; it is not passed on to the
        // routine that yielded it. The pointer is copied out of the promise, which goes away with
        // the frame.
        if (promise.error) {
            error = promise.error;
            ended = true;
            break;
        }
        if (handle.done()) {
            record->stack.back().frame_->Destroy();
            record->stack.pop_back();
            if (record->stack.empty()) {
                ended = true;
                break;
            }
            continue;  // the routine that yielded the nested one goes on in the same step
        }
        // A routine that stopped itself and then yielded ends here, before its yield is looked at,
        // so no wait is set up for it.
        if (record->stopRequested) {
            ended = true;
            break;
        }
        // The value is moved out and the promise reset, so the frame does not hold on to an
        // instruction or operation after its wait is over.
        YieldValue yielded = std::move(promise.yielded);
        promise.yielded = std::monostate();
        bool goOn = false;
        // `Arm` can throw, from a custom instruction's `keepWaiting` or on a nested routine that
        // was already started. Either is logged and ends the coroutine, like an error raised in
        // its own body.
        try {
            goOn = Arm(*record, std::move(yielded));
        } catch (...) {
            error = std::current_exception();
            ended = true;
            break;
        }
        if (!goOn) {
            break;
        }
    }
    // `running` is cleared before finishing, and the stop request is read now because `Finish`
    // clears the record. It decides whether waiting parents resume at once or in a later frame
    // pass.
    record->running = false;
    const bool stopped = record->stopRequested;
    if (error) {
        LogFailure(*record, error);
    }
    if (ended) {
        Finish(id, stopped);
    }
}

// What the previous wait held is dropped first, and the raised `serial` makes picks taken for that
// wait stale. A plain yield and a null instruction, operation, handle or routine all fall through
// to `NextFrame`. When true is returned, `wait` stays `Running` and `Drive` resumes straight away.
bool CoroutineScheduler::Arm(Record& record, YieldValue yielded) {
    record.custom.reset();
    record.operation.reset();
    record.child = 0;
    ++record.serial;
    record.frame = FrameNow();
    Wait wait = Wait::NextFrame;
    if (auto* seconds = std::get_if<WaitForSeconds>(&yielded)) {
        wait = Wait::Seconds;
        // A wait of 0.5 s armed at 2,000,000 microseconds is due at 2,500,000 and ends in the
        // first frame pass whose time has reached that. The sum saturates, so a huge wait stays in
        // the far future instead of wrapping into the past. A wait of zero is due at once but
        // still sits out the current frame.
        record.due = SaturatingAdd64(ScaledNow(), Time::SecondsToMicros(seconds->seconds));
    } else if (auto* realtime = std::get_if<WaitForSecondsRealtime>(&yielded)) {
        wait = Wait::Realtime;
        record.due = SaturatingAdd64(Time::get_realtimeMicros(), Time::SecondsToMicros(realtime->seconds));
    } else if (std::holds_alternative<WaitForFixedUpdate>(yielded)) {
        wait = Wait::FixedUpdate;
    } else if (std::holds_alternative<WaitForEndOfFrame>(yielded)) {
        wait = Wait::EndOfFrame;
    } else if (auto* custom = std::get_if<std::shared_ptr<CustomYieldInstruction>>(&yielded)) {
        if (*custom != nullptr) {
            // Asked once at the yield: an instruction with nothing to wait for costs no frame.
            if (!(*custom)->keepWaiting()) {
                return true;
            }
            wait = Wait::Custom;
            record.custom = std::move(*custom);
        }
    } else if (auto* operation = std::get_if<std::shared_ptr<AsyncOperation>>(&yielded)) {
        // The operation is not asked here, so even one that is already done waits for a later
        // frame's pass.
        if (*operation != nullptr) {
            wait = Wait::Operation;
            record.operation = std::move(*operation);
        }
    } else if (auto* coroutine = std::get_if<Coroutine>(&yielded)) {
        if (*coroutine) {
            Record* child = Find(coroutine->get_id());
            if (child == nullptr) {
                return true;  // already ended
            }
            wait = Wait::Child;
            record.child = child->id;
            if (!child->waiters) {
                child->waiters = std::make_unique<std::vector<uint64_t>>();
            }
            // The link is kept on both sides: the child lists its waiters, and the waiter names
            // its child. `Finish` checks the second against the first, so an entry that no longer
            // applies is ignored.
            child->waiters->push_back(record.id);
        }
    } else if (auto* routine = std::get_if<Routine>(&yielded)) {
        if (*routine) {
            if (routine->frame_->started) {
                throw InvalidOperationError("Routine: a routine already started cannot run nested");
            }
            routine->frame_->started = true;
            // The nested routine becomes the top of the stack, and returning true makes `Drive`
            // resume it in this same step.
            record.stack.push_back(std::move(*routine));
            return true;
        }
    }
    record.wait = wait;
    return false;
}

// An inactive or destroyed owner ends the routine here. It is passed on as not stopped, so
// routines waiting for it are resumed at once.
void CoroutineScheduler::Resume(uint64_t id) {
    Record* record = Find(id);
    if (record == nullptr || record->running) {
        return;
    }
    if (!OwnerActive(record->owner)) {
        Finish(id, false);
        return;
    }
    Drive(id);
}

// A routine in the middle of a step cannot have its frames destroyed, so it is only marked and
// `Drive` ends it when control returns there. An ended or null id does nothing.
void CoroutineScheduler::RequestStop(uint64_t id) {
    Record* record = Find(id);
    if (record == nullptr) {
        return;
    }
    if (record->running) {
        record->stopRequested = true;
        return;
    }
    Finish(id, true);
}

// While slots 10, 11 and 12 end in turn, slot 13 has its record fetched at 10, its frame holder at
// 11 and the coroutine frame itself at 12, so all three are near when 13 ends. Holes and the end
// of the list give null and are skipped.
void CoroutineScheduler::PrefetchAfter(uint32_t slot) const noexcept {
    // Routines mostly end in start order (a mass destroy goes in creation order), so what ending the
    // next few reads is asked for early: each block a step after the one it is found through.
    const auto at = [&](size_t ahead) -> const Record* {
        return slot + ahead < order_.size() ? order_[slot + ahead] : nullptr;
    };
    if (const Record* record = at(3)) {
        for (size_t offset = 0; offset < sizeof(Record); offset += 64) {
            __builtin_prefetch(reinterpret_cast<const char*>(record) + offset);
        }
    }
    if (const Record* record = at(2); record != nullptr && !record->stack.empty()) {
        __builtin_prefetch(record->stack.back().frame_.get());
    }
    if (const Record* record = at(1); record != nullptr && !record->stack.empty()) {
        if (const std::coroutine_handle<> handle = record->stack.back().frame_->handle) {
            __builtin_prefetch(handle.address());
        }
    }
}

// Withdrawing comes first: from then on the id cannot be found, so a destructor below that stops
// this same routine returns early and nothing is destroyed twice.
void CoroutineScheduler::Finish(uint64_t id, bool stopped) {
    Record* record = Withdraw(id);
    if (record == nullptr) {
        return;
    }
    PrefetchAfter(record->slot);
    if (MonoBehaviour* owner = record->owner.Get()) {
        owner->routines_.Remove(id);
    }
    // Innermost first, as an unwinding stack would; destructors may start or stop other routines.
    record->stack.ForEachInnermostFirst([](Routine& routine) { routine.frame_->Destroy(); });
    std::vector<uint64_t> waiters;
    if (record->waiters) {
        waiters = std::move(*record->waiters);
    }
    // The shell is cleared while its lines are at hand; a pass's picks read only its id and end.
    Clear(*record);
    record->id = id;
    record->finished = true;
    ended_.push_back(record);
    // Ids rise with each start, so sorting them gives start order. The list itself is in the order
    // the waits began.
    std::sort(waiters.begin(), waiters.end());
    for (uint64_t waiter : waiters) {
        // Looked up anew on each turn, because resuming one waiter can end another or move it on
        // to a different wait.
        Record* waiting = Find(waiter);
        if (waiting == nullptr || waiting->wait != Wait::Child || waiting->child != id) {
            continue;
        }
        if (stopped) {
            waiting->wait = Wait::ChildStopped;
        } else {
            Resume(waiter);
        }
    }
}

// Rethrowing is how the stored exception's type and message are reached. The name comes from the
// live owner if there is one, else from the label saved at the start.
void CoroutineScheduler::LogFailure(const Record& record, const std::exception_ptr& error) {
    const MonoBehaviour* owner = record.owner.Get();
    const OwnerLabel& label = labels_[record.number];
    const std::string& name = owner != nullptr ? owner->get_name() : label.ownerName;
    std::string line;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        line = *label.ownerClass + "::Coroutine: " + ExceptionTypeName(e) + ": " + e.what() + " (on '" +
               name + "')";
    } catch (...) {
        line = *label.ownerClass + "::Coroutine: unknown exception (on '" + name + "')";
    }
    EngineLog(EngineLogKind::Exception, line);
}

// A handle started by another owner is ignored without an error, and a null or ended one finds no
// record.
void CoroutineScheduler::Stop(const MonoBehaviour& owner, const Coroutine& coroutine) {
    Record* record = Find(coroutine.get_id());
    if (record != nullptr && record->owner.get_id() == owner.GetObjectId()) {
        RequestStop(record->id);
    }
}

// Only the outermost routine is compared, so passing one that runs nested stops nothing. The
// matching ids are collected first because stopping changes the owner's list.
void CoroutineScheduler::Stop(const MonoBehaviour& owner, const Routine& routine) {
    if (!routine) {
        return;
    }
    std::vector<uint64_t> ids;
    for (uint64_t id : owner.routines_) {
        const Record* record = Find(id);
        if (record != nullptr && !record->stack.empty() && record->stack.front() == routine) {
            ids.push_back(id);
        }
    }
    for (uint64_t id : ids) {
        RequestStop(id);
    }
}

void CoroutineScheduler::StopAll(const MonoBehaviour& owner) {
    if (owner.routines_.empty()) {
        return;
    }
    // Stopping may end other routines of the owner (a destructor stops them), so the ids are copied
    // (most owners run a few: those stay off the heap).
    constexpr size_t kInline = 8;
    const size_t count = owner.routines_.size();
    if (count <= kInline) {
        uint64_t ids[kInline];
        std::copy(owner.routines_.begin(), owner.routines_.end(), ids);
        // An id whose routine was ended by an earlier stop in this loop is not found and costs
        // only the search.
        for (size_t i = 0; i < count; ++i) {
            RequestStop(ids[i]);
        }
        return;
    }
    const std::vector<uint64_t> ids(owner.routines_.begin(), owner.routines_.end());
    for (uint64_t id : ids) {
        RequestStop(id);
    }
}

// `idle` is asked only until the first pick. With A not yet due, B ready and C not yet due, A is
// left out but B and C are both picked, because running B may change what C depends on; the pass
// checks C again at its turn. Each pick carries the serial of the wait it was chosen for.
template <typename Selects, typename Idle>
void CoroutineScheduler::Snapshot(const Selects& selects, const Idle& idle, std::vector<Picked>& picked) {
    picked.clear();
    const auto take = [&](Record* record) {
        if (!record->running && selects(*record) && (!picked.empty() || !idle(*record))) {
            picked.push_back({record, record->id, record->serial});
        }
    };
    if (!OrderWantsClosing()) {
        for (Record* record : order_) {
            if (record != nullptr) {
                take(record);
            }
        }
        return;
    }
    // The holes close in the same walk, so the renumbering reads no record the pass does not read.
    size_t kept = 0;
    // Compacting in place works because `kept` cannot overtake the walk, and because gathering
    // resumes no routine, so `order_` does not grow meanwhile.
    for (Record* record : order_) {
        if (record == nullptr) {
            continue;
        }
        record->slot = static_cast<uint32_t>(kept);
        order_[kept++] = record;
        take(record);
    }
    order_.resize(kept);
    orderHoles_ = 0;
}

void CoroutineScheduler::RunFramePass() {
    const int64_t frame = FrameNow();
    // The buffer is taken, not borrowed: a pass entered from inside this one gathers into its own.
    std::vector<Picked> picked = std::move(picked_);
    // The loop below passes over a routine whose frame has not come or whose time is not due without
    // running anything, and until something runs nothing it reads can change: such routines before the
    // first that may run are left out of the picks, so a frame where nothing is due reads each record once.
    const int64_t time = Time::get_timeMicros();
    const int64_t realtime = Time::get_realtimeMicros();
    Snapshot(
        [](const Record& record) {
            switch (record.wait) {
                case Wait::NextFrame:
                case Wait::Seconds:
                case Wait::Realtime:
                case Wait::Custom:
                case Wait::Operation:
                case Wait::ChildStopped:
                    return true;
                default:
                    return false;
            }
        },
        [&](const Record& record) {
            // This mirrors the checks of the loop below. The two have to stay in step: a routine
            // called idle here that the loop would run could miss its frame.
            if (record.wait != Wait::ChildStopped && record.frame >= frame) {
                return true;
            }
            return (record.wait == Wait::Seconds && time < record.due) ||
                   (record.wait == Wait::Realtime && realtime < record.due);
        },
        picked);
    for (const Picked& pick : picked) {
        const uint64_t id = pick.id;
        const uint64_t serial = pick.serial;
        // An earlier pick may have ended this routine, or moved it on to a new wait, which raises
        // its serial. In both cases the picked wait is over and is passed over.
        Record* record = pick.Live();
        if (record == nullptr || record->running || record->serial != serial) {
            continue;
        }
        // A released parent goes on in this pass even when its child was stopped earlier this frame.
        if (record->wait != Wait::ChildStopped && record->frame >= frame) {
            continue;
        }
        bool ready = false;
        try {
            switch (record->wait) {
                case Wait::NextFrame:
                case Wait::ChildStopped:
                    ready = true;
                    break;
                case Wait::Seconds:
                    // The clock is read again rather than taken from `time`, since routines
                    // resumed earlier in this pass may have changed it.
                    ready = Time::get_timeMicros() >= record->due;
                    break;
                case Wait::Realtime:
                    ready = Time::get_realtimeMicros() >= record->due;
                    break;
                case Wait::Custom: {
                    // The copy keeps the instruction alive during its own call: `keepWaiting` may
                    // stop this very routine, which clears the record and its pointer. The
                    // operation below is held for the same reason.
                    const std::shared_ptr<CustomYieldInstruction> custom = record->custom;
                    ready = !custom->keepWaiting();
                    break;
                }
                case Wait::Operation: {
                    const std::shared_ptr<AsyncOperation> operation = record->operation;
                    ready = operation->get_isDone();
                    break;
                }
                default:
                    break;
            }
        } catch (...) {
            // The failing call may have ended the routine, so the record is fetched again before
            // it is logged. The coroutine then ends as stopped, and its waiters go on in a later
            // frame pass.
            record = pick.Live();
            if (record != nullptr) {
                LogFailure(*record, std::current_exception());
                RequestStop(id);
            }
            continue;
        }
        // Checked a second time, because the question just asked may have run code that ended the
        // routine or moved it on.
        record = pick.Live();
        if (ready && record != nullptr && record->serial == serial) {
            Resume(id);
        }
    }
    // The buffer is handed back for the next pass, and the ended shells return to the pool now
    // that no pick is read any more. The delayed calls come last, so they see what this frame's
    // routines did.
    picked_ = std::move(picked);
    RecycleEnded();
    RunDueCalls();
}

// There is no frame check here, so a routine can resume once per fixed step, several times in one
// frame. One that waits again during the pass is left for the next step, as the picks were
// gathered beforehand.
void CoroutineScheduler::RunFixedUpdatePass() {
    ResumeSnapshot([](const Record& record) { return record.wait == Wait::FixedUpdate; });
}

void CoroutineScheduler::RunEndOfFramePass() {
    ResumeSnapshot([](const Record& record) { return record.wait == Wait::EndOfFrame; });
}

// Nothing is held back as idle, since the selected waits have no condition beyond the pass itself.
// `Resume` still checks the owner.
void CoroutineScheduler::ResumeSnapshot(bool (*selects)(const Record& record)) {
    std::vector<Picked> picked = std::move(picked_);
    Snapshot(
        selects, [](const Record&) { return false; }, picked);
    for (const Picked& pick : picked) {
        const Record* record = pick.Live();
        if (record != nullptr && record->serial == pick.serial) {
            Resume(pick.id);
        }
    }
    picked_ = std::move(picked);
    RecycleEnded();
}

// An inactive owner or an unknown method is logged and nothing is scheduled; no exception is
// raised. The method is looked up now, so the call later needs no search by name.
void CoroutineScheduler::Invoke(MonoBehaviour& owner, std::string_view methodName, float seconds) {
    if (!owner.get_gameObject()->get_activeInHierarchy()) {
        EngineLog(EngineLogKind::Warning, "MonoBehaviour::Invoke: '" + std::string(methodName) +
                                              "' not scheduled: the game object '" + owner.get_name() +
                                              "' is inactive");
        return;
    }
    const MethodInfo* method = owner.GetType().FindMethod(methodName, {});
    if (method == nullptr) {
        EngineLog(EngineLogKind::Error, "MonoBehaviour::Invoke: '" + owner.GetType().get_name() +
                                            "' has no registered parameterless method '" +
                                            std::string(methodName) + "' (on '" + owner.get_name() + "')");
        return;
    }
    DelayedCall call;
    call.sequence = nextCallSequence_++;
    call.owner = Ref<MonoBehaviour>(&owner);
    call.ownerId = owner.GetObjectId();
    call.methodName = std::string(methodName);
    call.method = method;
    call.due = SaturatingAdd64(ScaledNow(), Time::SecondsToMicros(seconds));
    // The frame holds back even a zero delay: `RunDueCalls` takes only calls made in an earlier
    // frame.
    call.frame = FrameNow();
    CountCalls(call, 1);
    // Calls mostly come in due order (one delay, or growing ones): those only append.
    const bool inOrder =
        callsSorted_ == calls_.size() && (calls_.size() == callsHead_ || calls_.back().due <= call.due);
    calls_.push_back(std::move(call));
    // With dues 10 and 20 waiting, a new 20 extends the sorted part, while a 15 leaves
    // `callsSorted_` where it was. Later calls then count as unsorted too, until `SettleCalls`
    // runs.
    if (inOrder) {
        callsSorted_ = calls_.size();
    }
}

// Only the unsorted tail is sorted, then merged in. Dues 10, 20, 20 followed by 15, 5 become 10,
// 20, 20 and 5, 15, then 5, 10, 15, 20, 20.
void CoroutineScheduler::SettleCalls() {
    if (callsSorted_ == calls_.size()) {
        return;
    }
    // Sequences are unique, so the order is total and the sort needs no stability.
    const auto before = [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    };
    const auto head = calls_.begin() + static_cast<std::ptrdiff_t>(callsHead_);
    const auto middle = calls_.begin() + static_cast<std::ptrdiff_t>(callsSorted_);
    std::sort(middle, calls_.end(), before);
    std::inplace_merge(head, middle, calls_.end(), before);
    callsSorted_ = calls_.size();
}

// Settling first makes the whole table sorted, and removal keeps the order, so the new size can
// stand as the sorted end. `std::remove_if` asks about each call exactly once, which is what lets
// the predicate adjust the owner's count.
template <typename Drops>
void CoroutineScheduler::EraseCalls(const Drops& drops) {
    SettleCalls();
    const auto kept = std::remove_if(calls_.begin() + static_cast<std::ptrdiff_t>(callsHead_), calls_.end(),
                                     [&](const DelayedCall& call) {
                                         if (!drops(call)) {
                                             return false;
                                         }
                                         CountCalls(call, -1);
                                         return true;
                                     });
    calls_.erase(kept, calls_.end());
    callsSorted_ = calls_.size();
}

void CoroutineScheduler::CountCalls(const DelayedCall& call, int32_t change) noexcept {
    if (MonoBehaviour* owner = call.owner.Get()) {
        owner->invokeCount_ += change;
    }
}

// Calls already taken out for the running pass are only marked, because `RunDueCalls` is walking
// `due_` by index. The `gone` check keeps a call from being counted down twice.
template <typename Matches>
void CoroutineScheduler::DropCalls(const MonoBehaviour& owner, const Matches& matches) {
    // A count left from an earlier player's scheduler only costs a search here.
    if (owner.invokeCount_ <= 0) {
        return;
    }
    const ObjectId id = owner.GetObjectId();
    EraseCalls([&](const DelayedCall& call) { return call.ownerId == id && matches(call); });
    for (DelayedCall& call : due_) {
        if (!call.gone && call.ownerId == id && matches(call)) {
            call.gone = true;
            --dueWaiting_;
            CountCalls(call, -1);
        }
    }
}

void CoroutineScheduler::CancelInvoke(const MonoBehaviour& owner) {
    DropCalls(owner, [](const DelayedCall&) { return true; });
}

void CoroutineScheduler::CancelInvoke(const MonoBehaviour& owner, std::string_view methodName) {
    DropCalls(owner, [&](const DelayedCall& call) { return call.methodName == methodName; });
}

// A call is marked gone before its method runs, so a method asking about itself gets false unless
// another call to it is waiting.
bool CoroutineScheduler::IsInvoking(const MonoBehaviour& owner, std::string_view methodName) const {
    const ObjectId id = owner.GetObjectId();
    if (owner.invokeCount_ <= 0) {
        return false;
    }
    const auto matches = [&](const DelayedCall& call) {
        return !call.gone && call.ownerId == id && call.methodName == methodName;
    };
    return std::any_of(calls_.begin() + static_cast<std::ptrdiff_t>(callsHead_), calls_.end(), matches) ||
           std::any_of(due_.begin(), due_.end(), matches);
}

void CoroutineScheduler::RunDueCalls() {
    const int64_t frame = FrameNow();
    const int64_t now = Time::get_timeMicros();
    // The due calls are taken out in one pass (only the front of the table, ordered by due time, can be
    // due; calls made this frame stay). They count as waiting until their turn, so one cancelled by an
    // earlier call (directly or by a deactivation) does not run.
    SettleCalls();
    size_t end = callsHead_;
    size_t stay = 0;
    // Take frame 4, time 10 and a head at 0, with dues 5, 6, 7 and 50, where only the 6 was made
    // in this frame. The walk stops at `end` 3 with 5 and 7 taken and `stay` 1. The 6 then moves
    // from index 1 to 2, and the head becomes 3 - 1 = 2.
    for (; end < calls_.size() && calls_[end].due <= now; ++end) {
        if (calls_[end].frame < frame) {
            due_.push_back(std::move(calls_[end]));
            calls_[end].gone = true;
        } else {
            ++stay;
        }
    }
    if (stay > 0) {
        // The calls that stay close up, in order, at the end of the taken span.
        size_t to = end;
        // Walking backwards fills the span from its end, so no staying call is overwritten before
        // it has moved.
        for (size_t from = end; from-- > callsHead_;) {
            if (!calls_[from].gone) {
                --to;
                if (to != from) {
                    calls_[to] = std::move(calls_[from]);
                }
            }
        }
    }
    callsHead_ = end - stay;
    if (callsHead_ == calls_.size()) {
        calls_.clear();
        callsHead_ = 0;
    } else if (callsHead_ > 32 && callsHead_ * 2 > calls_.size()) {
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(callsHead_));
        callsHead_ = 0;
    }
    callsSorted_ = calls_.size();
    dueWaiting_ = static_cast<int32_t>(due_.size());
    for (size_t i = 0; i < due_.size(); ++i) {
        if (due_[i].gone) {
            continue;
        }
        // Marked and counted out before the method runs, so the method can cancel or schedule
        // calls under its own name without disturbing the counts.
        due_[i].gone = true;
        --dueWaiting_;
        CountCalls(due_[i], -1);
        const DelayedCall& call = due_[i];
        MonoBehaviour* owner = call.owner.Get();
        // A call whose owner is destroyed or inactive at its turn is dropped, not put off.
        if (owner == nullptr || !owner->get_gameObject()->get_activeInHierarchy()) {
            continue;
        }
        // The list may grow no further (calls made now wait for a later frame), so `call` stays put.
        CallGuarded(*owner, call.methodName.c_str(), [&] { call.method->Invoke(owner, {}); });
    }
    due_.clear();
    dueWaiting_ = 0;
}

}  // namespace engine
