// Test kit for animators: controllers and clips built in code, an event receiver, a journaling state
// behaviour, a component with animatable fields, and a fixture that registers them.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/base/Exception.h"
#include "engine/math/Color.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/TypeRegistry.h"
#include "tests/support/ObjectBuilders.h"

namespace testkit {

/// Receives clip events, noting "<object>.<method>" or "<object>.<method>(<argument>)" in the journal.
class EventReceiver : public engine::MonoBehaviour {
    ENGINE_TYPE(EventReceiver, engine::MonoBehaviour, "Test.EventReceiver")

public:
    /// Runs inside `Act` events (a test's action during an update).
    std::function<void()> action;

    // The string given to each `method` call is the name a test passes to `Event()` as the
    // function, so renaming one here breaks clips that call it. `action` is left out because it is
    // set directly in C++.
    static void Reflect(engine::Reflector<EventReceiver>& v) {
        v.method("Step", &EventReceiver::Step)
            .method("Say", &EventReceiver::Say)
            .method("Amount", &EventReceiver::Amount)
            .method("Fail", &EventReceiver::Fail)
            .method("Act", &EventReceiver::Act);
    }

    void Step() { Note("Step"); }
    void Say(std::string text) { Note("Say(" + text + ")"); }
    // `std::to_string` writes six decimals, so an `Amount` of 0.5 on "Hero" is journaled as
    // "Hero.Amount(0.500000)", and expected lines must spell it that way.
    void Amount(float value) { Note("Amount(" + std::to_string(value) + ")"); }
    void Fail() {
        // Noted before the throw, so the journal proves that the event was delivered even though
        // the call ends in an exception.
        Note("Fail");
        throw engine::InvalidOperationError("the event failed");
    }
    void Act() {
        Note("Act");
        // Calling an empty `std::function` throws `std::bad_function_call`; with no action set,
        // `Act` only leaves its note.
        if (action) {
            action();
        }
    }

private:
    void Note(const std::string& what) { CallJournal::Record(get_name() + "." + what); }
};

/// Notes "<label>.Enter", "<label>.Update", "<label>.Exit" in the journal; `Hooks()` lets a test act
/// inside a callback (by label).
class JournalState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(JournalState, engine::StateMachineBehaviour, "Test.JournalState")

public:
    using Hook = std::function<void(JournalState&, engine::Ref<engine::Animator>, const char* callback)>;

    // Serves both as the journal prefix and as the key that `Hooks()` entries are matched against,
    // so behaviours sharing a label also share their hooks.
    std::string label;
    bool failOnEnter = false;
    int32_t enterCount = 0;  // run-time only: per animator

    // `label` and `failOnEnter` are set on the prototype and registered as ordinary fields, while
    // `enterCount` goes through `runtimeField` because it is a running count and not part of the
    // setup.
    static void Reflect(engine::Reflector<JournalState>& v) {
        v.field("label", &JournalState::label)
            .field("failOnEnter", &JournalState::failOnEnter)
            .runtimeField("enterCount", &JournalState::enterCount);
    }
    // The list is a function-local static, so it outlives any single test. `AnimatorTest` clears
    // it in both `SetUp` and `TearDown`; otherwise a hook capturing one test's locals could run in
    // the next.
    static std::vector<std::pair<std::string, Hook>>& Hooks() {
        static std::vector<std::pair<std::string, Hook>> hooks;
        return hooks;
    }

    void OnStateEnter(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo&,
                      int32_t) override {
        // The order matters: the count is raised first, so a hook on "Enter" already sees the new
        // value, and the throw comes last, so a failing enter is still counted, journaled and
        // passed to the hooks.
        ++enterCount;
        Note("Enter", animator);
        if (failOnEnter) {
            throw engine::InvalidOperationError("the state failed");
        }
    }
    void OnStateUpdate(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo&,
                       int32_t) override {
        Note("Update", animator);
    }
    void OnStateExit(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo&,
                     int32_t) override {
        Note("Exit", animator);
    }

private:
    // The line is recorded before the hooks run, so whatever a hook journals follows it. Matching
    // hooks run in the order they were added and receive the callback name to tell the three
    // apart. The loop walks the live list, so a hook must not add or remove entries in `Hooks()`.
    void Note(const char* callback, engine::Ref<engine::Animator> animator) {
        CallJournal::Record(label + "." + callback);
        for (const auto& [name, hook] : Hooks()) {
            if (name == label) {
                hook(*this, animator, callback);
            }
        }
    }
};

/// A script with one animatable field of each kind.
class Roller : public engine::MonoBehaviour {
    ENGINE_TYPE(Roller, engine::MonoBehaviour, "Test.Roller")

public:
    float rollSpeed = 0.0f;
    int32_t kicks = 0;
    bool rolling = false;
    engine::Color tint = engine::Color::white;
    // Typed as the base `Object`, so a `TestSprite` can be assigned here.
    engine::Ref<engine::Object> sprite;

    // Curve paths end in these strings: "#Roller.rollSpeed" in the phase tests reaches the first
    // field. A new animatable field needs an entry here as well as a member.
    static void Reflect(engine::Reflector<Roller>& v) {
        v.field("rollSpeed", &Roller::rollSpeed)
            .field("kicks", &Roller::kicks)
            .field("rolling", &Roller::rolling)
            .field("tint", &Roller::tint)
            .field("sprite", &Roller::sprite);
    }
};

/// Stands in for a sprite: an object a frame track can hold.
class TestSprite : public engine::Object {
    ENGINE_TYPE(TestSprite, engine::Object, "Test.TestSprite")

public:
    TestSprite() = default;
};

/// A named clip of `length` seconds.
inline engine::Ref<engine::AnimationClip> MakeClip(const std::string& name, float length = 1.0f,
                                                   bool loop = false) {
    // No curves or events are added here; the caller puts them on the returned clip, as the phase
    // tests do with `SetCurve`.
    engine::Ref<engine::AnimationClip> clip = engine::NewObject<engine::AnimationClip>();
    clip->set_name(name);
    clip->set_length(length);
    clip->set_isLooping(loop);
    return clip;
}

/// An event calling `function` at `time` with a text argument.
inline engine::AnimationEvent Event(float time, std::string function, std::string text = "") {
    // Only the time, the function name and the text are filled in; other event members keep their
    // defaults, so a test needing a different argument sets it on the returned value.
    engine::AnimationEvent event;
    event.time = time;
    event.functionName = std::move(function);
    event.stringParameter = std::move(text);
    return event;
}

/// A condition on `parameter`.
inline engine::AnimatorCondition When(std::string parameter,
                                      engine::AnimatorConditionMode mode = engine::AnimatorConditionMode::If,
                                      float threshold = 0.0f) {
    engine::AnimatorCondition condition;
    condition.mode = mode;
    condition.parameter = std::move(parameter);
    condition.threshold = threshold;
    return condition;
}

/// A transition to `state` under `conditions`.
inline engine::AnimatorStateTransition To(std::string state,
                                          std::vector<engine::AnimatorCondition> conditions = {}) {
    // Timing members keep the engine's defaults until `ExitAt` or `Blend` changes them. The
    // helpers nest: `Blend(ExitAt(To("Run"), 0.5f), 0.2f)` waits for half of the source's
    // normalized time, then blends for 0.2 seconds.
    engine::AnimatorStateTransition transition;
    transition.destinationState = std::move(state);
    transition.conditions = std::move(conditions);
    return transition;
}

/// `transition` waiting for the source's normalized time to reach `exitTime`.
inline engine::AnimatorStateTransition ExitAt(engine::AnimatorStateTransition transition, float exitTime) {
    // The flag is set together with the value so that a caller cannot give an exit time and forget
    // to turn it on. The time is a fraction of the clip: 0.5 on a 2-second clip at speed 1 is
    // reached after 1 second.
    transition.hasExitTime = true;
    transition.exitTime = exitTime;
    return transition;
}

/// `transition` blending over `seconds`.
inline engine::AnimatorStateTransition Blend(engine::AnimatorStateTransition transition, float seconds) {
    transition.duration = seconds;
    return transition;
}

/// A journaling state behaviour prototype.
inline engine::Ref<engine::StateMachineBehaviour> StateJournal(const std::string& label) {
    // Returned as the base type, ready for `ControllerBuilder::Behaviour`. `failOnEnter` stays
    // false, so a test of a failing state has to set it on a `JournalState` of its own.
    engine::Ref<JournalState> state = engine::NewObject<JournalState>();
    state->label = label;
    return state;
}

/// Builds a controller layer by layer; states and transitions attach to the last layer and state.
class ControllerBuilder {
public:
    explicit ControllerBuilder(const std::string& name = "Test")
        : controller_(engine::NewObject<engine::AnimatorController>()) {
        controller_->set_name(name);
    }

    // The three defaults are positional and all are stored whatever the type, so a flag that
    // starts true is written with the two numbers before it: `0.0f, 0, true`.
    ControllerBuilder& Parameter(const std::string& name, engine::AnimatorControllerParameterType type,
                                 float number = 0.0f, int32_t integer = 0, bool flag = false) {
        engine::AnimatorControllerParameter parameter;
        parameter.name = name;
        parameter.type = type;
        parameter.defaultFloat = number;
        parameter.defaultInt = integer;
        parameter.defaultBool = flag;
        // Parameters and clips go straight to the controller, so they may be given before or after
        // the layers; only layers are held back until `Build`.
        controller_->AddParameter(parameter);
        return *this;
    }
    ControllerBuilder& Clip(const engine::Ref<engine::AnimationClip>& clip) {
        controller_->AddClip(clip);
        return *this;
    }
    ControllerBuilder& Layer(const std::string& name, float weight = 1.0f,
                             const std::string& defaultState = "") {
        engine::AnimatorControllerLayer layer;
        layer.name = name;
        layer.defaultWeight = weight;
        layer.defaultState = defaultState;
        // From here on states and transitions attach to this layer, and there is no way back to an
        // earlier one, so finish a layer before starting the next.
        layers_.push_back(std::move(layer));
        return *this;
    }
    ControllerBuilder& State(const std::string& name, const std::string& clip = "", float speed = 1.0f,
                             const std::string& tag = "") {
        engine::AnimatorState state;
        state.name = name;
        // The clip is referred to by name, so this must match the name of a clip given to `Clip`:
        // "roll" in `State("Roll", "roll")` pairs with `MakeClip("roll")`.
        state.clip = clip;
        state.speed = speed;
        state.tag = tag;
        // `back()` on an empty vector is undefined behaviour, so `Layer` must have been called
        // first.
        layers_.back().states.push_back(std::move(state));
        return *this;
    }
    ControllerBuilder& Behaviour(const engine::Ref<engine::StateMachineBehaviour>& behaviour) {
        // Needs both a layer and a state before it. The reference itself is stored, so the builder
        // makes no copy of the prototype.
        layers_.back().states.back().behaviours.push_back(behaviour);
        return *this;
    }
    ControllerBuilder& Transition(engine::AnimatorStateTransition transition) {
        // The transition leaves the state added last. Its destination is only a name that the
        // builder does not look up, so it may refer to a state added later.
        layers_.back().states.back().transitions.push_back(std::move(transition));
        return *this;
    }
    ControllerBuilder& AnyState(engine::AnimatorStateTransition transition, bool canTransitionToSelf = true) {
        // The argument overwrites whatever the transition carried, so set this flag here and not
        // on the transition.
        transition.canTransitionToSelf = canTransitionToSelf;
        layers_.back().anyStateTransitions.push_back(std::move(transition));
        return *this;
    }
    /// Adds the layers and returns the controller.
    engine::Ref<engine::AnimatorController> Build() {
        // Layers are handed over only now, in the order they were begun, because later calls were
        // still adding to them.
        for (engine::AnimatorControllerLayer& layer : layers_) {
            controller_->AddLayer(std::move(layer));
        }
        // The entries have been moved from; clearing them keeps a second `Build` from adding
        // hollow layers. It would return the same controller, not a new one.
        layers_.clear();
        return controller_;
    }

private:
    engine::Ref<engine::AnimatorController> controller_;
    std::vector<engine::AnimatorControllerLayer> layers_;
};

/// A fresh object world with the animation and kit types registered.
class AnimatorTest : public ObjectWorldTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the types are registered into the world it sets up.
        ObjectWorldTest::SetUp();
        engine::RegisterAnimationTypes();
        engine::TypeRegistry::Register<EventReceiver>();
        engine::TypeRegistry::Register<JournalState>();
        engine::TypeRegistry::Register<Roller>();
        engine::TypeRegistry::Register<TestSprite>();
        JournalState::Hooks().clear();
    }
    void TearDown() override {
        // Cleared before the base teardown, so objects captured by hooks are released, and no hook
        // can run, while the world is being taken down.
        JournalState::Hooks().clear();
        ObjectWorldTest::TearDown();
    }

    /// An active object `name` with an event receiver and an animator playing `controller`.
    engine::Ref<engine::Animator> MakeAnimator(
        const engine::Ref<engine::RuntimeAnimatorController>& controller, const std::string& name = "Hero") {
        engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
        // The receiver is in place before the controller is assigned, so events from the first
        // update on have a target.
        object->AddComponent<EventReceiver>();
        engine::Ref<engine::Animator> animator = object->AddComponent<engine::Animator>();
        animator->set_runtimeAnimatorController(controller);
        return animator;
    }
    /// The journal since the last call.
    static std::vector<std::string> Journal() { return CallJournal::Take(); }
};

}  // namespace testkit
