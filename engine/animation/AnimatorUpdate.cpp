// Animator::Update: pending plays, time, events, transitions and state callbacks, layer by layer.
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/base/Exception.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/Messages.h"

namespace engine {
namespace {

// A step spanning more loop cycles than this fires the events of the cycles nearest its end only, so a
// huge step over a tiny clip cannot stall the frame.
constexpr int64_t kMaxEventCycles = 10000;
// Cycle counts are clamped to this (a huge step or a tiny clip), so they never overflow and one more
// cycle either way is still a valid integer.
constexpr double kMaxCycleIndex = 4611686018427387904.0;  // 2^62

/// The integer cycle of `cycles` (already floored or ceiled), clamped to +-kMaxCycleIndex.
int64_t CycleIndex(double cycles) noexcept {
    // The clamp comes before the cast, because converting a double outside the int64_t range is
    // undefined; 2^62 is exact in a double, so neither bound is rounded.
    return static_cast<int64_t>(std::clamp(cycles, -kMaxCycleIndex, kMaxCycleIndex));
}

/// `a + b` for cycle counts within +-kMaxCycleIndex, clamped back into that range.
int64_t AddCycles(int64_t a, int64_t b) noexcept {
    const auto limit = static_cast<int64_t>(kMaxCycleIndex);
    return std::clamp(a + b, -limit, limit);
}

}  // namespace

// Splits a normalized time into whole cycles and clip seconds. With length 2, a looping state at
// 2.25 becomes cycle 2 and 0.5 seconds, and one at -0.25 becomes cycle -1 and 1.5 seconds. Without
// looping the cycle stays 0 and the seconds may lie outside the clip.
Animator::StateTime Animator::StateTime::AtNormalized(float normalized, float length, bool loop) {
    StateTime time;
    if (!loop) {
        time.local = normalized * length;
        return time;
    }
    const float whole = std::floor(normalized);
    time.cycles = CycleIndex(whole);
    time.local = (normalized - whole) * length;
    // Rounding can lift the fraction to 1: for -1e-9 the floor is -1 and the float difference is
    // exactly 1, so local equals length. That point is stored as the start of the next cycle,
    // which keeps a looping time below length.
    if (!(time.local < length)) {
        time.local = 0.0f;
        time.cycles = AddCycles(time.cycles, 1);
    }
    return time;
}

void Animator::StateTime::Advance(float seconds, float length, bool loop) {
    if (!loop) {
        // Folding the cycles into seconds keeps the position of a clip that looped earlier: cycle
        // 2 and 0.5 seconds of a 1.5 second clip go on from 3.5 seconds. The sum isn't cut at the
        // length, so exit times above 1 can be reached.
        local = Seconds(length) + seconds;
        cycles = 0;
        return;
    }
    const float t = local + seconds;
    if (t >= 0.0f && t < length) {
        local = t;
        return;
    }
    if (std::isnan(t)) {
        return;
    }
    if (std::isinf(t)) {
        cycles = AddCycles(
            cycles, t > 0.0f ? static_cast<int64_t>(kMaxCycleIndex) : -static_cast<int64_t>(kMaxCycleIndex));
        local = 0.0f;
        return;
    }
    // Within a cycle or two of the start (every ordinary step) this is exact: t - length in float.
    double whole = std::floor(static_cast<double>(t) / length);
    // With length 2, t = 5 gives whole 2 and rest 1, and t = -0.5 gives whole -1 and rest 1.5. The
    // quotient is rounded before the floor, so whole may be one off near a boundary; the branches
    // below move rest and whole back together.
    double rest = static_cast<double>(t) - whole * static_cast<double>(length);
    if (rest < 0.0) {
        rest += length;
        whole -= 1.0;
    } else if (rest >= length) {
        rest -= length;
        whole += 1.0;
    }
    local = static_cast<float>(rest);
    // A rest below length in double can still round up to it in float: -1e-9 in a 1 second clip
    // leaves 0.999999999, which becomes 1.0f. It is then stored as 0 in the next cycle, taking
    // whole from -1 to 0.
    if (!(local >= 0.0f && local < length)) {
        local = 0.0f;
        whole += 1.0;
    }
    cycles = AddCycles(cycles, CycleIndex(whole));
}

float Animator::StateTime::Normalized(float length) const {
    if (cycles == 0) {
        return local / length;
    }
    return static_cast<float>(static_cast<double>(cycles) + static_cast<double>(local) / length);
}

float Animator::StateTime::Seconds(float length) const {
    if (cycles == 0) {
        return local;
    }
    return static_cast<float>(static_cast<double>(cycles) * length + static_cast<double>(local));
}

// Asked after each behaviour call and each animation event; a false result travels up through
// StepLayer and makes Update return at once. It requires that the object table still maps the id
// to this object, that generation_ is the one Update noted, and that no rebuild is due.
bool Animator::Alive() const {
    // A controller or graph destroyed by a callback would rebuild the layers under the running step.
    return ObjectTable::Find(GetObjectId()) == this && generation_ == updateGeneration_ && !RebuildDue();
}

// Steps the layers in index order, then calls Sample once. A false from a layer ends the whole
// update without Sample, because the animator may be destroyed or its layers no longer match the
// running step.
void Animator::Update(float deltaTime) {
    if (!get_isInitialized()) {
        return;
    }
    EnsureBuilt();
    if (updating_) {
        EngineLog(EngineLogKind::Warning, "Animator::Update: called from inside the update of '" +
                                              get_gameObject()->get_name() + "'; ignored");
        return;
    }
    // Set before a callback can run, so a nested Update is turned away above instead of moving the
    // layers twice. The guard clears it on early returns and exceptions too.
    updating_ = true;
    // A callback may destroy the animator; its memory lasts until the frame's end, so this still runs.
    struct UpdateGuard {
        bool& flag;
        ~UpdateGuard() { flag = false; }
    } guard{updating_};
    // Noted after EnsureBuilt, so a build made there doesn't make Alive false.
    updateGeneration_ = generation_;
    float step = deltaTime * speed_;
    // A NaN or infinite step becomes 0: time stands still, but pending plays, transitions and
    // state callbacks are still handled.
    if (!std::isfinite(step)) {
        step = 0.0f;
    }
    for (size_t layer = 0; layer < layers_.size(); ++layer) {
        if (!StepLayer(static_cast<int32_t>(layer), step)) {
            return;
        }
    }
    Sample();
}

// Order matters: a pending play is applied first, a state not yet entered gets Enter, times
// advance, events fire, transitions are tested against the new times, and Update callbacks come
// last. False means Alive failed after a callback; a layer without a state returns true, so later
// layers still run.
bool Animator::StepLayer(int32_t layer, float step) {
    const auto at = static_cast<size_t>(layer);
    if (!ApplyPending(layer)) {
        return false;
    }
    if (layers_[at].current < 0) {
        return true;
    }
    if (!layers_[at].entered) {
        // Set before the callbacks, so this Enter is sent once; later states get theirs from
        // ApplyPending or TakeTransition. fromStart lets events lying exactly at the starting time
        // fire in this step.
        layers_[at].entered = true;
        layers_[at].fromStart = true;
        if (!CallBehaviours(layer, layers_[at].current, layers_[at].time, StateCallback::Enter)) {
            return false;
        }
    }

    LayerRuntime& runtime = layers_[at];
    const int32_t current = runtime.current;
    const StateTime from = runtime.time;
    runtime.time.Advance(step * StateSpeed(layer, current), ClipLength(layer, current),
                         Loops(layer, current));
    const StateTime to = runtime.time;
    const bool fromStart = runtime.fromStart;
    // Used up by this step: the next one starts where this one ends, and an event at that shared
    // point must not fire twice.
    runtime.fromStart = false;
    const int32_t next = runtime.next;
    const StateTime nextFrom = runtime.nextTime;
    bool nextFromStart = false;
    if (next >= 0) {
        runtime.nextTime.Advance(step * StateSpeed(layer, next), ClipLength(layer, next), Loops(layer, next));
        // The blend counts the size of the step without the state speeds, so it also completes in
        // reverse: steps of -0.1 end a 0.25 second blend on the third one.
        runtime.blendElapsed += std::fabs(step);
        nextFromStart = runtime.nextFromStart;
        runtime.nextFromStart = false;
    }
    const StateTime nextTo = runtime.nextTime;

    if (!FireEvents(layer, current, from, to, fromStart)) {
        return false;
    }
    if (next >= 0 && !FireEvents(layer, next, nextFrom, nextTo, nextFromStart)) {
        return false;
    }
    if (!TakeTransition(layer)) {
        return false;
    }
    // Read again because TakeTransition may have switched states or begun a blend. A state entered
    // there gets its Update in this same step, still at time 0.
    const LayerRuntime& after = layers_[at];
    const int32_t active = after.current;
    const int32_t blending = after.next;
    const StateTime activeTime = after.time;
    const StateTime blendingTime = after.nextTime;
    if (!CallBehaviours(layer, active, activeTime, StateCallback::Update)) {
        return false;
    }
    return blending < 0 || CallBehaviours(layer, blending, blendingTime, StateCallback::Update);
}

bool Animator::ApplyPending(int32_t layer) {
    LayerRuntime& runtime = layers_[static_cast<size_t>(layer)];
    if (!runtime.hasPending) {
        return true;
    }
    // Cleared before any callback runs, so a request set during one is not wiped and waits for a
    // later update.
    runtime.hasPending = false;
    const int32_t target = runtime.pendingState;
    // A non-finite pendingTime stands for no start time: a newly entered state begins at 0, and
    // one already playing keeps its time.
    const bool timed = std::isfinite(runtime.pendingTime);
    const StateTime start =
        timed ? StateTime::AtNormalized(runtime.pendingTime, ClipLength(layer, target), Loops(layer, target))
              : StateTime();
    const float fade = runtime.pendingFade;

    if (!runtime.entered) {
        // Nothing entered yet: the target is what this update enters.
        runtime.current = target;
        // No Enter is sent here: entered is still false, so StepLayer sends it next, with this
        // start time. The fade is ignored, as there is nothing to fade from.
        runtime.time = start;
        runtime.next = -1;
        return true;
    }
    if (fade > 0.0f && target != runtime.current) {
        // The fade is a fraction of one pass of the current state: 0.25 on a 2 second clip at
        // speed 2 lasts 0.25 * 1 = 0.25 seconds. At speed 0 the clip length alone is used. A zero
        // or non-finite result falls through to an immediate switch.
        const float speed = std::fabs(StateSpeed(layer, runtime.current));
        const float length = ClipLength(layer, runtime.current);
        const float seconds = fade * (speed > 0.0f ? length / speed : length);
        if (seconds > 0.0f && std::isfinite(seconds)) {
            // The target has already had its Enter, so only the blend timing restarts.
            if (runtime.next == target) {
                if (timed) {
                    runtime.nextTime = start;
                    runtime.nextFromStart = true;
                }
                runtime.blendDuration = seconds;
                runtime.blendElapsed = 0.0f;
                return true;
            }
            if (runtime.next >= 0) {
                const int32_t leaving = runtime.next;
                const StateTime leavingTime = runtime.nextTime;
                runtime.next = -1;
                if (!CallBehaviours(layer, leaving, leavingTime, StateCallback::Exit)) {
                    return false;
                }
            }
            LayerRuntime& blend = layers_[static_cast<size_t>(layer)];
            blend.next = target;
            blend.nextTime = start;
            blend.nextFromStart = true;
            blend.blendDuration = seconds;
            blend.blendElapsed = 0.0f;
            return CallBehaviours(layer, target, start, StateCallback::Enter);
        }
    }
    // Replaying the current state sends it neither Exit nor Enter. A blend in progress is dropped,
    // and the state that was blending in gets the Exit that matches its earlier Enter.
    if (target == runtime.current) {
        if (timed) {
            runtime.time = start;
            runtime.fromStart = true;
        }
        if (runtime.next < 0) {
            return true;
        }
        const int32_t leaving = runtime.next;
        const StateTime leavingTime = runtime.nextTime;
        runtime.next = -1;
        return CallBehaviours(layer, leaving, leavingTime, StateCallback::Exit);
    }
    if (target == runtime.next) {
        const int32_t leaving = runtime.current;
        const StateTime leavingTime = runtime.time;
        // The state blending in has had its Enter, so only the old one gets a call. Its time
        // carries on unless one was requested, and nextFromStart is kept so that a start no step
        // has covered still fires its events.
        runtime.current = target;
        runtime.time = timed ? start : runtime.nextTime;
        runtime.fromStart = timed || runtime.nextFromStart;
        runtime.next = -1;
        return CallBehaviours(layer, leaving, leavingTime, StateCallback::Exit);
    }
    const int32_t leaving = runtime.current;
    const StateTime leavingTime = runtime.time;
    const int32_t leavingNext = runtime.next;
    const StateTime leavingNextTime = runtime.nextTime;
    // The current state is replaced only after both Exit calls, so it is still the layer's current
    // one while they run. Its values were copied first because a callback may change the layer.
    if (!CallBehaviours(layer, leaving, leavingTime, StateCallback::Exit)) {
        return false;
    }
    if (leavingNext >= 0 && !CallBehaviours(layer, leavingNext, leavingNextTime, StateCallback::Exit)) {
        return false;
    }
    LayerRuntime& entering = layers_[static_cast<size_t>(layer)];
    entering.current = target;
    entering.time = start;
    entering.fromStart = true;
    entering.next = -1;
    return CallBehaviours(layer, target, start, StateCallback::Enter);
}

// A std::exception from one behaviour is logged and the rest still run. Alive is tested even then,
// since the callback may have destroyed the animator before throwing. A negative state calls
// nothing.
bool Animator::CallBehaviours(int32_t layer, int32_t state, StateTime time, StateCallback callback) {
    if (state < 0) {
        return true;
    }
    // Only a rebuild changes the list, and after one `Alive` stops the walk: it is read in place.
    const std::vector<Ref<StateMachineBehaviour>>& list =
        behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    if (list.empty()) {
        return true;
    }
    const AnimatorStateInfo info = StateInfo(layer, state, time);
    const Ref<Animator> self(this);
    for (size_t i = 0; i < list.size(); ++i) {
        StateMachineBehaviour* behaviour = list[i].Get();
        if (behaviour == nullptr) {
            continue;
        }
        const char* name = callback == StateCallback::Enter    ? "OnStateEnter"
                           : callback == StateCallback::Update ? "OnStateUpdate"
                                                               : "OnStateExit";
        try {
            switch (callback) {
                case StateCallback::Enter:
                    behaviour->OnStateEnter(self, info, layer);
                    break;
                case StateCallback::Update:
                    behaviour->OnStateUpdate(self, info, layer);
                    break;
                case StateCallback::Exit:
                    behaviour->OnStateExit(self, info, layer);
                    break;
            }
        } catch (const std::exception& error) {
            // The callback may have destroyed the object; its name stays readable until the frame's end.
            EngineLog(EngineLogKind::Exception, behaviour->GetType().get_name() + "::" + name + ": " +
                                                    ExceptionTypeName(error) + ": " + error.what() +
                                                    " (on '" + get_name() + "')");
        }
        if (!Alive()) {
            return false;
        }
    }
    return true;
}

namespace {

/// Calls `visit(event)` for each event of a clip of `length` seconds crossed when its state moves from
/// (`fromCycles`, `fromLocal`) to (`toCycles`, `toLocal`) (cycles count only for a looping clip; for
/// another the local times are its seconds), in time order, until `visit` returns false; returns false
/// then.
template <typename Visit>
bool ForEachCrossed(const std::vector<AnimationEvent>& events, float length, bool looping, int64_t fromCycles,
                    float fromLocal, int64_t toCycles, float toLocal, bool fromStart, const Visit& visit) {
    const auto local = [&](const AnimationEvent& event) { return std::clamp(event.time, 0.0f, length); };
    const size_t count = events.size();

    if (!looping) {
        const float start = fromLocal;
        const float end = toLocal;
        // A step of zero length counts as forward, so with fromStart it still fires the events at
        // its single point.
        const bool forward = end >= start;
        for (size_t i = 0; i < count; ++i) {
            const AnimationEvent& event = events[forward ? i : count - 1 - i];
            const float t = local(event);
            // The start is excluded unless fromStart is set, and the end is included: of the steps
            // 0 to 0.5 and 0.5 to 1, only the first fires an event at 0.5.
            const bool crossed = t == start ? fromStart
                                 : forward  ? (t > start && t <= end)
                                            : (t < start && t >= end);
            if (crossed && !visit(event)) {
                return false;
            }
        }
        return true;
    }

    // Each event recurs in every cycle; an occurrence is (cycle, clip seconds), one at the clip's end
    // being the next cycle's start. Windows of consecutive steps share their ends, so every occurrence
    // falls in exactly one step. At an inclusive start on a cycle boundary the end of the previous cycle
    // coincides with the start of the next: only the cycle the step enters fires.
    using Point = std::pair<int64_t, float>;
    const Point start{fromCycles, fromLocal};
    const Point end{toCycles, toLocal};
    const bool forward = end >= start;
    // Scanning begins one cycle lower because an event at the clip's end in cycle 2 counts as the
    // point (3, 0). A backward step from (3, 0.5) to (3, 0) reaches it, though both of its ends
    // lie in cycle 3.
    int64_t first = std::min(fromCycles, toCycles) - 1;
    int64_t last = std::max(fromCycles, toCycles);
    if (last - first > kMaxEventCycles) {
        if (forward) {
            first = last - kMaxEventCycles;
        } else {
            last = first + kMaxEventCycles;
        }
    }
    // Matters for backward steps: from (3, 0) the limit is 3, so an end event of cycle 2 fires and
    // a start event of cycle 3 does not. From (3, 0.5) the limit is 4, and an event at 0.5 in
    // cycle 3 fires.
    const int64_t enteredBelow = fromLocal == 0.0f ? fromCycles : fromCycles + 1;
    const auto occurs = [&](int64_t cycle, const AnimationEvent& event) {
        const float at = local(event);
        const Point t = at < length ? Point{cycle, at} : Point{cycle + 1, 0.0f};
        if (t == start) {
            return fromStart && (forward ? cycle >= fromCycles : cycle < enteredBelow);
        }
        return forward ? (t > start && t <= end) : (t < start && t >= end);
    };
    for (int64_t step = 0; step <= last - first; ++step) {
        const int64_t cycle = forward ? first + step : last - step;
        for (size_t i = 0; i < count; ++i) {
            const AnimationEvent& event = events[forward ? i : count - 1 - i];
            if (occurs(cycle, event) && !visit(event)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// A step that did not move is skipped unless fromStart is set, since only then can an event at its
// start be due. Returns false when a callback ended the update.
bool Animator::FireEvents(int32_t layer, int32_t state, StateTime from, StateTime to, bool fromStart) {
    const Ref<AnimationClip> clip = ClipOf(layer, state);
    if (!clip || clip->get_events().empty() || (to == from && !fromStart)) {
        return true;
    }
    const float length = clip->get_length();
    const bool looping = clip->get_isLooping();
    const auto crossed = [&](const std::vector<AnimationEvent>& events, const auto& visit) {
        if (looping) {
            return ForEachCrossed(events, length, true, from.cycles, from.local, to.cycles, to.local,
                                  fromStart, visit);
        }
        return ForEachCrossed(events, length, false, 0, from.Seconds(length), 0, to.Seconds(length),
                              fromStart, visit);
    };
    // Most steps cross no event: those copy nothing.
    bool any = false;
    crossed(clip->get_events(), [&](const AnimationEvent&) {
        any = true;
        return false;
    });
    if (!any) {
        return true;
    }
    // A callback may change the clip's events; this step fires the ones it started with.
    const std::vector<AnimationEvent> events = clip->get_events();
    const Ref<GameObject> target = get_gameObject();
    return crossed(events, [&](const AnimationEvent& event) {
        SendAnimationEvent(target, event);
        return Alive();
    });
}

// An empty list holds. An index outside values_ fails the whole transition, and TakeTransition
// relies on that when it indexes values_ with the chosen transition's conditions.
bool Animator::ConditionsHold(const AnimatorStateTransition& transition) const {
    const AnimatorController* graph = Graph();
    for (const AnimatorCondition& condition : transition.conditions) {
        const int32_t index = condition.parameterIndex;
        if (index < 0 || static_cast<size_t>(index) >= values_.size()) {
            return false;
        }
        const AnimatorControllerParameterType type = graph->get_parameters()[static_cast<size_t>(index)].type;
        const ParameterValue& value = values_[static_cast<size_t>(index)];
        // If and IfNot need a Bool or Trigger and the comparisons need a number. A mode that
        // doesn't fit the type fails, so even NotEqual is false on a Bool.
        const bool isFlag =
            type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
        const float number =
            type == AnimatorControllerParameterType::Int ? static_cast<float>(value.integer) : value.number;
        bool holds = false;
        switch (condition.mode) {
            case AnimatorConditionMode::If:
                holds = isFlag && value.flag;
                break;
            case AnimatorConditionMode::IfNot:
                holds = isFlag && !value.flag;
                break;
            case AnimatorConditionMode::Greater:
                holds = !isFlag && number > condition.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = !isFlag && number < condition.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = !isFlag && number == condition.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = !isFlag && number != condition.threshold;
                break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

// A running blend blocks other transitions. In the step that ends it, the blended state becomes
// current and the old one gets Exit; the new state's own transitions wait for a later step.
bool Animator::TakeTransition(int32_t layer) {
    LayerRuntime& runtime = layers_[static_cast<size_t>(layer)];
    if (runtime.next >= 0) {
        if (runtime.blendElapsed < runtime.blendDuration) {
            return true;
        }
        const int32_t leaving = runtime.current;
        const StateTime leavingTime = runtime.time;
        runtime.current = runtime.next;
        runtime.time = runtime.nextTime;
        runtime.fromStart = runtime.nextFromStart;
        runtime.next = -1;
        return CallBehaviours(layer, leaving, leavingTime, StateCallback::Exit);
    }

    const AnimatorControllerLayer& definition = Graph()->get_layers()[static_cast<size_t>(layer)];
    const int32_t current = runtime.current;
    // Loops are counted, so on a looping clip an exit time of 0.75 is still met at 1.2, while 1.5
    // waits for the middle of the second pass.
    const float normalized = runtime.time.Normalized(ClipLength(layer, current));
    const auto ready = [&](const AnimatorStateTransition& transition) {
        return (!transition.hasExitTime || normalized >= transition.exitTime) && ConditionsHold(transition);
    };
    const AnimatorStateTransition* chosen = nullptr;
    // These are tried before the state's own transitions, and in both lists the first ready one
    // wins, so list order is priority.
    for (const AnimatorStateTransition& transition : definition.anyStateTransitions) {
        if (transition.destinationIndex == current && !transition.canTransitionToSelf) {
            continue;
        }
        if (ready(transition)) {
            chosen = &transition;
            break;
        }
    }
    if (chosen == nullptr) {
        for (const AnimatorStateTransition& transition :
             definition.states[static_cast<size_t>(current)].transitions) {
            if (ready(transition)) {
                chosen = &transition;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        return true;
    }
    // Only triggers the chosen transition tested are used up; others stay set. This precedes the
    // callbacks, so a trigger set again by one of them is not lost.
    for (const AnimatorCondition& condition : chosen->conditions) {
        const auto index = static_cast<size_t>(condition.parameterIndex);
        if (Graph()->get_parameters()[index].type == AnimatorControllerParameterType::Trigger) {
            values_[index].flag = false;
        }
    }
    const int32_t destination = chosen->destinationIndex;
    // With a positive duration the destination gets Enter now, and the current state gets Exit
    // when the blend completes. Otherwise the switch happens within this step: Exit, change of
    // state, Enter.
    if (chosen->duration > 0.0f) {
        runtime.next = destination;
        runtime.nextTime = StateTime();
        runtime.nextFromStart = true;
        runtime.blendDuration = chosen->duration;
        runtime.blendElapsed = 0.0f;
        return CallBehaviours(layer, destination, StateTime(), StateCallback::Enter);
    }
    const StateTime leavingTime = runtime.time;
    if (!CallBehaviours(layer, current, leavingTime, StateCallback::Exit)) {
        return false;
    }
    LayerRuntime& entering = layers_[static_cast<size_t>(layer)];
    entering.current = destination;
    entering.time = StateTime();
    entering.fromStart = true;
    return CallBehaviours(layer, destination, StateTime(), StateCallback::Enter);
}

}  // namespace engine
